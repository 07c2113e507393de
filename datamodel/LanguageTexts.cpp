#include "datamodel/LanguageTexts.h"

#include "datamodel/BitListHelpers.h"
#include "datamodel/LanguageHelpers.h"
#include "datamodel/clsDataElement.h"
#include "platform/com/ComError.h"
#include "platform/runtime/DTMContext.h"

#include <array>
#include <optional>

namespace datamodel {
namespace {

using platform::com::Variant;
using platform::xml::XmlNode;

struct ViewBlock {
    int32_t functionId;
    int16_t blockNumber;
    ProfibusBlockFlags blockType;
};

// The pages of the navigation tree that belong to a function block. The value-processing, simulation and
// output pages carry a block number without a block type.
constexpr std::array<ViewBlock, 22> ViewBlocks{{
    {50, 1, pbfFunctionAIBlock},  {51, 1, pbfNoneBlock},        {52, 1, pbfFunctionAIBlock},
    {53, 1, pbfFunctionAIBlock},  {54, 2, pbfFunctionTOTBlock}, {55, 2, pbfNoneBlock},
    {56, 2, pbfFunctionTOTBlock}, {57, 2, pbfFunctionTOTBlock}, {58, 3, pbfFunctionTOTBlock},
    {59, 3, pbfNoneBlock},        {60, 3, pbfFunctionTOTBlock}, {61, 3, pbfFunctionTOTBlock},
    {62, 1, pbfNoneBlock},        {65, 1, pbfNoneBlock},        {66, 2, pbfNoneBlock},
    {67, 3, pbfNoneBlock},        {69, 1, pbfFunctionAIBlock},  {70, 1, pbfFunctionAIBlock},
    {72, 2, pbfFunctionTOTBlock}, {73, 2, pbfFunctionTOTBlock}, {75, 3, pbfFunctionTOTBlock},
    {76, 3, pbfFunctionTOTBlock},
}};

const ViewBlock* FindViewBlock(int32_t functionId) {
    for (const auto& row : ViewBlocks) {
        if (row.functionId == functionId) {
            return &row;
        }
    }
    return nullptr;
}

std::string AIPrefix(int16_t blockNumber) {
    return "FUNC/" + std::to_string(blockNumber) + "/AI/";
}
std::string TOTPrefix(int16_t blockNumber) {
    return "FUNC/" + std::to_string(blockNumber) + "/TOT/";
}

void ReplaceAll(std::string& text, std::string_view find, std::string_view replaceWith) {
    std::size_t position = 0;
    while ((position = text.find(find, position)) != std::string::npos) {
        text.replace(position, find.size(), replaceWith);
        position += replaceWith.size();
    }
}

class EntryReader {
public:
    EntryReader(platform::runtime::DTMContext& context, XmlNode entry, XmlNode keys)
        : m_Context(context), m_Entry(std::move(entry)), m_Keys(std::move(keys)) {}

    std::optional<std::string> Optional(const char* attribute) const {
        auto text = m_Entry.GetAttribute(attribute);
        if (!text) {
            return std::nullopt;
        }
        return ResolveTextRefs(*text, m_Context, m_Keys);
    }

    // A required text; its absence is the failure of assigning Null to a text.
    std::string Required(const char* attribute) const {
        auto text = Optional(attribute);
        if (!text) {
            throw platform::com::ComError::InvalidUseOfNull("LoadLanguageTexts");
        }
        return *text;
    }

private:
    platform::runtime::DTMContext& m_Context;
    XmlNode m_Entry;
    XmlNode m_Keys;
};

// Each optional statement of the loader fails on its own and leaves the rest of the element to run.
template <class Statement> void Optionally(Statement&& statement) {
    try {
        statement();
    } catch (const std::exception&) {
    }
}

void FilterDiagnosis(platform::runtime::Parameters& parameters) {
    auto diagnosis = std::dynamic_pointer_cast<clsDataElement>(parameters.GetElement("PHYS/DIAGNOSIS"));
    auto mask = std::dynamic_pointer_cast<clsDataElement>(parameters.GetElement("PHYS/DIAGNOSIS_MASK"));
    if (!diagnosis || !mask || diagnosis->ValueList.empty() || mask->ValueList.empty()) {
        return;
    }
    // A mask without a value yet holds no bits: filtering by it would empty the list for the session.
    if (VariantToText(mask->TransientValue).empty()) {
        return;
    }
    diagnosis->ValueList = BitsToEnumTextList(mask->TransientValue, *diagnosis);
}

} // namespace

std::string TextKey(const clsDataElement& element) {
    std::string key = element.Name;
    if (element.BlockType != pbfPhysicalBlock) {
        ReplaceAll(key, "/" + std::to_string(element.BlockNumber) + "/", "/i/");
    }
    return key;
}

void LoadLanguageTexts(platform::runtime::DTMContext& context) {
    auto& dictionary = context.Dictionary();
    const XmlNode parametersNode = dictionary.GetNode("parameters");
    const XmlNode manuNode = dictionary.GetNode("parameters_manu_spec");
    const XmlNode keysNode = dictionary.GetNode("keys");
    // The default list is a parameter text like the others, so its key references are expanded too.
    const std::string defaultCmdErrList = ResolveTextRefs(
        dictionary.TryGetValue("parameters", "~/Tag", "cmdErrList").value_or(""), context, keysNode);
    auto& parameters = context.Parameters();
    const auto elements = parameters.Elements();
    for (const auto& item : elements) {
        auto element = std::dynamic_pointer_cast<clsDataElement>(item);
        if (!element) {
            continue;
        }
        const std::string key = TextKey(*element);
        XmlNode entry;
        if (!manuNode.IsNull()) {
            entry = dictionary.GetChildNode(manuNode, key);
        }
        if (entry.IsNull() && !parametersNode.IsNull()) {
            entry = dictionary.GetChildNode(parametersNode, key);
        }
        if (entry.IsNull()) {
            continue;
        }
        const EntryReader reader(context, entry, keysNode);
        element->Label = reader.Required("label");
        element->Description = reader.Required("description");
        element->Help = reader.Required("help");

        Optionally([&] { element->ValueLists = Variant::String(reader.Optional("valueLists").value()); });
        Optionally([&] { element->ValueList = reader.Optional("valueList").value(); });
        if (!element->ValueList.empty()) {
            Optionally([&] { element->ReplaceValueListEntries(); });
            if (element->Name == "PHYS/DIAGNOSIS" || element->Name == "PHYS/DIAGNOSIS_MASK") {
                Optionally([&] { FilterDiagnosis(parameters); });
            }
        }
        Optionally([&] { element->IconList = reader.Optional("iconList").value(); });
        Optionally([&] { element->CmdErrList = reader.Optional("cmdErrList").value(); });
        if (element->CmdErrList.empty()) {
            element->CmdErrList = defaultCmdErrList;
        }
    }
}

std::string GetBlockPathPrefix(int32_t kind, platform::runtime::DTMContext& /*context*/,
                               int16_t blockNumber) {
    switch (kind) {
    case pbfDeviceDirectory:
        return "DEVICE_DIR/";
    case pbfPhysicalBlock:
        return "PHYS/";
    case pbfTransducerBlock:
        return "TRANS/1/FlowVarAr/";
    case pbfFunctionAIBlock:
        return AIPrefix(blockNumber);
    case pbfFunctionTOTBlock:
        return TOTPrefix(blockNumber);
    default:
        return {};
    }
}

std::string GetBlockPathByIndex(int16_t blockNumber, platform::runtime::DTMContext& context) {
    auto element = std::dynamic_pointer_cast<clsDataElement>(
        context.Parameters().GetElement("~/BLOCK/" + std::to_string(blockNumber)));
    if (!element || element->InitialValue.Type() != platform::com::VarType::String) {
        return {};
    }
    const std::string& kind = element->InitialValue.AsString();
    if (kind == "AI") {
        return AIPrefix(blockNumber);
    }
    if (kind == "TOT") {
        return TOTPrefix(blockNumber);
    }
    return {};
}

int16_t GetBlockNumberFromViewId(int32_t functionId) {
    const ViewBlock* row = FindViewBlock(functionId);
    return row ? row->blockNumber : 0;
}

ProfibusBlockFlags GetBlockTypeFromViewId(int32_t functionId) {
    const ViewBlock* row = FindViewBlock(functionId);
    return row ? row->blockType : pbfNoneBlock;
}

std::string GetBlockTabCaption(int16_t blockNumber, platform::runtime::DTMContext& context) {
    switch (blockNumber) {
    case 1: {
        std::string channelText;
        auto channel = std::dynamic_pointer_cast<clsDataElement>(
            context.Parameters().GetElement(GetBlockPathByIndex(1, context) + "CHANNEL"));
        if (channel) {
            const bool volumeFlow =
                platform::com::VbEqual(channel->TransientValue, Variant::Long(273)).value_or(false);
            channelText = GetLangText(context, volumeFlow ? "key_volumeflow" : "key_massflow");
        }
        return GetLangText(context, "key_TabFbAi1", Variant(channelText));
    }
    case 2:
        return GetLangText(context, "key_TabFbTot2", Variant(GetLangText(context, "key_volumeflow")));
    case 3:
        return GetLangText(context, "key_TabFbTot3", Variant(GetLangText(context, "key_massflow")));
    default:
        return {};
    }
}

} // namespace datamodel
