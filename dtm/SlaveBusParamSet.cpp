#include "dtm/SlaveBusParamSet.h"
#include "platform/com/HexText.h"

#include "datamodel/DataModelHelpers.h"
#include "datamodel/TraceHelpers.h"
#include "datamodel/clsDataElement.h"
#include "platform/com/ComError.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/IPrivateChannel.h"
#include "platform/runtime/ProfibusChannelParameter.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>

namespace dtm {
namespace {

using datamodel::clsDataElement;
using platform::com::Variant;
using platform::runtime::Parameters;

using ElementPtr = std::shared_ptr<clsDataElement>;

// Hex digit positions of the set (0-based here): Cfg_Data_Len at 56..59, Cfg_Data from 60.
constexpr size_t CfgDataLenPos = 56;
constexpr size_t CfgDataPos = 60;
constexpr size_t HeaderDigits = 56; // everything before Cfg_Data_Len
constexpr uint32_t MaxSetBytes = 0xFFFF;

constexpr const char* HandlerPlace = "SlaveBusParamSet - OnSlaveBusParamSetElementChanged";
constexpr const char* BuildPlace = "SlaveBusParamSet - BuildCfgData";
constexpr const char* ParsePlace = "SlaveBusParamSet - ParseCfgData";
constexpr const char* SyncPlace = "SlaveBusParamSet - SynchronizeChannelsWithSlaveBusParamSet";
constexpr const char* CopyPlace = "SlaveBusParamSet - CopyBusMasterConfigurationToWholeString";

// Module choice n (1-based) and its configuration identifier.
constexpr std::array<std::string_view, 15> Identifiers{
    "00",       "94",         "14",         "42840805",   "418485",   "C1808485", "C1818485", "42848181",
    "42848581", "C280848583", "C280848585", "C281848587", "82808582", "82808584", "82818586",
};

ElementPtr Required(Parameters& parameters, std::string_view path, const char* source) {
    auto element = std::dynamic_pointer_cast<clsDataElement>(parameters.GetElement(path));
    if (!element) {
        throw platform::com::ComError(91, {}, source);
    }
    return element;
}

platform::runtime::DTMContext* ContextOf(Parameters& parameters) {
    return &parameters.Channels().DTMContext();
}

// The choice as a whole number; nothing for a value that is not numeric or not whole.
std::optional<int32_t> ChoiceNumber(const Variant& value) {
    if (value.IsNull() || value.IsArray() || value.IsObject() || !platform::com::IsNumeric(value)) {
        return std::nullopt;
    }
    const double number = platform::com::CDbl(value);
    if (std::floor(number) != number || number < -2147483648.0 || number > 2147483647.0) {
        return std::nullopt;
    }
    return static_cast<int32_t>(number);
}

// The text of a hex-text value; nothing when the value has no text form (Null, arrays, objects).
std::optional<std::string> TextOf(const Variant& value) {
    if (value.Type() == platform::com::VarType::String) {
        return value.AsString();
    }
    if (value.IsEmpty()) {
        return std::string();
    }
    if (value.IsNull() || value.IsArray() || value.IsObject()) {
        return std::nullopt;
    }
    try {
        return platform::com::CStr(value);
    } catch (const platform::com::ComError&) {
        return std::nullopt;
    }
}

// Four hex digits at pos as an unsigned number (the set's 16-bit length fields); nothing when they are not
// there or not hex.
std::optional<uint32_t> ReadLengthField(std::string_view text, size_t pos) {
    if (text.size() < pos + 4) {
        return std::nullopt;
    }
    uint32_t value = 0;
    for (size_t i = pos; i < pos + 4; ++i) {
        const int digit = platform::com::HexDigitValue(text[i]);
        if (digit < 0) {
            return std::nullopt;
        }
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return value;
}

std::string LengthText(uint32_t value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%04X", value & 0xFFFFu);
    return buffer;
}

std::string UpperCase(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string WholeStringText(const clsDataElement& wholeString) {
    return TextOf(wholeString.TransientValue).value_or(std::string());
}

void Reject(Parameters& parameters, const char* place, const std::string& what, const std::string& fault) {
    datamodel::TraceLine(place, "Slave parameter set rejected (" + fault + "): " + what,
                         ContextOf(parameters));
}

void OnBytesChanged(const ElementPtr& bytes, Parameters& parameters) {
    auto wholeString = Required(parameters, WholeStringPath, "OnSlaveBusParamSetElementChanged");
    const std::string text = datamodel::ByteArrayToHexStr(bytes->TransientValue);
    const std::string fault = SlaveBusParamSetFault(text);
    if (!fault.empty()) {
        // The text still holds the set the bytes had before; they take it back.
        const std::string old = WholeStringText(*wholeString);
        if (IsValidSlaveBusParamSet(old)) {
            bytes->TransientValue = datamodel::HexStrToByteArray(old);
        }
        Reject(parameters, HandlerPlace, bytes->Name, fault);
        return;
    }
    wholeString->TransientValue = Variant::String(text);
    parameters.NotifyDataChanged(wholeString, "");
}

void OnWholeStringChanged(const ElementPtr& wholeString, Parameters& parameters) {
    auto bytes = Required(parameters, BusMasterConfigurationPartPath, "OnSlaveBusParamSetElementChanged");
    const std::optional<std::string> text = TextOf(wholeString->TransientValue);
    const std::string fault = text ? SlaveBusParamSetFault(*text) : std::string("no text");
    if (!fault.empty()) {
        // The bytes still hold the set the text had before; it takes it back.
        const std::string old = datamodel::ByteArrayToHexStr(bytes->TransientValue);
        if (IsValidSlaveBusParamSet(old)) {
            wholeString->TransientValue = Variant::String(old);
        }
        Reject(parameters, HandlerPlace, wholeString->Name, fault);
        return;
    }
    bytes->TransientValue = datamodel::HexStrToByteArray(*text);
    ParseCfgData(parameters);
    parameters.NotifyDataChanged(bytes, "");
}

void OnChoiceChanged(Parameters& parameters) {
    if (!BuildCfgData(parameters)) {
        return;
    }
    auto wholeString = Required(parameters, WholeStringPath, "OnSlaveBusParamSetElementChanged");
    UpdateSlaveParaLen(*wholeString);
    parameters.NotifyDataChanged(wholeString, "");
}

bool IsChoicePath(std::string_view name) {
    for (int16_t i = 1; i <= MaxFunctionBlockSlots; ++i) {
        if (name == ModuleChoicePath(i)) {
            return true;
        }
    }
    return false;
}

// The choice in the Cfg_Data at p, and how far p advances.
struct ParsedModule {
    std::optional<uint8_t> choice;
    size_t advance = 0;
};

ParsedModule ParseModule(std::string_view cfg, size_t p) {
    const auto at = [&](size_t pos, size_t count) {
        return pos < cfg.size() ? cfg.substr(pos, count) : std::string_view();
    };
    const std::string_view head = at(p, 2);
    if (head == "00") {
        return {1, 2};
    }
    if (head == "94") {
        return {2, 2};
    }
    if (head == "14") {
        return {3, 2};
    }
    if (head == "41") {
        return {5, 6};
    }
    if (head == "C1") {
        return {at(p + 2, 6) == "808485" ? 6 : 7, 8};
    }
    if (head == "C2") {
        const std::string_view rest = at(p + 2, 8);
        if (rest == "80848583") {
            return {10, 10};
        }
        if (rest == "80848585") {
            return {11, 10};
        }
        if (rest == "81848587") {
            return {12, 10};
        }
        return {std::nullopt, 10};
    }
    if (head == "42") {
        const std::string_view rest = at(p + 2, 6);
        if (rest == "848181") {
            return {8, 8};
        }
        if (rest == "848581") {
            return {9, 8};
        }
        if (rest == "840805") {
            return {4, 8};
        }
        return {std::nullopt, 8};
    }
    if (head == "82") {
        const std::string_view rest = at(p + 2, 6);
        if (rest == "808582") {
            return {13, 8};
        }
        if (rest == "808584") {
            return {14, 8};
        }
        if (rest == "818586") {
            return {15, 8};
        }
        return {std::nullopt, 8};
    }
    // An unknown identifier gives no choice and no advance: the following slots read the same digits.
    return {std::nullopt, 0};
}

platform::runtime::ProfibusChannelParameter& ParameterOf(platform::runtime::IPrivateChannel& channel) {
    auto* profibus = dynamic_cast<datamodel::IProfibusChannel*>(&channel);
    std::shared_ptr<platform::runtime::ProfibusChannelParameter> parameter =
        profibus ? profibus->ProfibusChannelParameter() : nullptr;
    if (!parameter) {
        throw platform::com::ComError(91, {}, "SynchronizeChannelsWithSlaveBusParamSet");
    }
    return *parameter;
}

void Place(platform::runtime::ChannelCollection& channels, int32_t item, bool active, int32_t bitOffset) {
    const auto& channel = channels.Item(item);
    if (!channel) {
        throw platform::com::ComError(91, {}, "SynchronizeChannelsWithSlaveBusParamSet");
    }
    channel->IPrivateChannel_Active(active);
    ParameterOf(*channel).BitOffset = static_cast<int16_t>(bitOffset);
}

} // namespace

std::string ModuleChoicePath(int16_t slot) {
    return std::string(ModuleChoicePathPrefix) + std::to_string(slot);
}

std::string ConfigurationIdentifier(const Variant& choice) {
    const std::optional<int32_t> number = ChoiceNumber(choice);
    if (!number || *number < 1 || *number > static_cast<int32_t>(Identifiers.size())) {
        return {};
    }
    return std::string(Identifiers[static_cast<size_t>(*number - 1)]);
}

int16_t FunctionBlockSlotCount(Parameters& parameters) {
    auto numberFb = Required(parameters, NumberFBPath, "FunctionBlockSlotCount");
    const Variant& value =
        numberFb->TransientValue.IsEmpty() ? numberFb->InitialValue : numberFb->TransientValue;
    const int16_t count = platform::com::CInt(value);
    if (count < 0) {
        return 0;
    }
    return count > MaxFunctionBlockSlots ? MaxFunctionBlockSlots : count;
}

std::string SlaveBusParamSetFault(std::string_view text) {
    if (text.size() % 2 != 0) {
        return "odd number of hex digits";
    }
    if (text.size() < CfgDataPos) {
        return "shorter than " + std::to_string(CfgDataPos) + " hex digits";
    }
    for (const char c : text) {
        if (platform::com::HexDigitValue(c) < 0) {
            return "not hex";
        }
    }
    if (text.size() / 2 > MaxSetBytes) {
        return "longer than " + std::to_string(MaxSetBytes) + " bytes";
    }
    const uint32_t cfgLen = *ReadLengthField(text, CfgDataLenPos);
    if (cfgLen < 2) {
        return "Cfg_Data_Len below 2";
    }
    if (CfgDataPos + 2 * static_cast<size_t>(cfgLen - 2) > text.size()) {
        return "Cfg_Data_Len beyond the end";
    }
    return {};
}

void OnSlaveBusParamSetElementChanged(const ElementPtr& element, Parameters& parameters, int32_t level) {
    if (!element) {
        return;
    }
    const std::string& name = element->Name;
    if (name == BusMasterConfigurationPartPath) {
        OnBytesChanged(element, parameters);
    } else if (name == WholeStringPath) {
        OnWholeStringChanged(element, parameters);
    } else if (IsChoicePath(name)) {
        // The choices that ParseCfgData writes arrive deeper down; rebuilding from them again would be
        // redundant at best and would undo a text being taken over at worst.
        if (level == 1) {
            OnChoiceChanged(parameters);
        }
    }
}

bool BuildCfgData(Parameters& parameters) {
    auto wholeString = Required(parameters, WholeStringPath, "BuildCfgData");
    const int16_t count = FunctionBlockSlotCount(parameters);
    std::string cfg;
    for (int16_t i = 1; i <= count; ++i) {
        cfg += ConfigurationIdentifier(
            Required(parameters, ModuleChoicePath(i), "BuildCfgData")->TransientValue);
    }
    const std::string text = WholeStringText(*wholeString);
    const std::string fault = SlaveBusParamSetFault(text);
    if (!fault.empty()) {
        Reject(parameters, BuildPlace, wholeString->Name, fault);
        return false;
    }
    const std::string tail = TailAfterCfgData(*wholeString);
    std::string rebuilt =
        text.substr(0, HeaderDigits) + LengthText(static_cast<uint32_t>(cfg.size() / 2 + 2)) + cfg + tail;
    if (rebuilt.size() / 2 > MaxSetBytes) {
        Reject(parameters, BuildPlace, wholeString->Name, "rebuilt set too long");
        return false;
    }
    wholeString->TransientValue = Variant::String(std::move(rebuilt));
    return true;
}

void UpdateSlaveParaLen(clsDataElement& wholeString) {
    const std::string text = WholeStringText(wholeString);
    if (text.size() < 4) {
        return;
    }
    wholeString.TransientValue =
        Variant::String(LengthText(static_cast<uint32_t>(text.size() / 2)) + text.substr(4));
}

std::string TailAfterCfgData(const clsDataElement& wholeString) {
    const std::string text = WholeStringText(wholeString);
    const std::optional<uint32_t> oldLen = ReadLengthField(text, CfgDataLenPos);
    if (!oldLen) {
        return {};
    }
    const size_t start = CfgDataLenPos + 2 * static_cast<size_t>(*oldLen);
    return start < text.size() ? text.substr(start) : std::string();
}

bool ParseCfgData(Parameters& parameters) {
    auto wholeString = Required(parameters, WholeStringPath, "ParseCfgData");
    const std::string text = WholeStringText(*wholeString);
    const std::string fault = SlaveBusParamSetFault(text);
    if (!fault.empty()) {
        Reject(parameters, ParsePlace, wholeString->Name, fault);
        return false;
    }
    const uint32_t cfgLen = *ReadLengthField(text, CfgDataLenPos);
    const std::string cfg = UpperCase(text.substr(CfgDataPos, 2 * static_cast<size_t>(cfgLen) - 4));
    const int16_t count = FunctionBlockSlotCount(parameters);
    size_t p = 0;
    for (int16_t i = 1; i <= count; ++i) {
        const ParsedModule module = ParseModule(cfg, p);
        p += module.advance;
        if (module.choice) {
            auto choice = Required(parameters, ModuleChoicePath(i), "ParseCfgData");
            choice->TransientValue = Variant::Byte(*module.choice);
            parameters.NotifyDataChanged(choice, "");
        }
    }
    return true;
}

void SynchronizeChannelsWithSlaveBusParamSet(platform::runtime::DTMContext& context) {
    Parameters& parameters = context.Parameters();
    platform::runtime::ChannelCollection& channels = parameters.Channels();
    const int16_t count = FunctionBlockSlotCount(parameters);
    int32_t inputs = 0;  // input modules placed so far
    int32_t outputs = 0; // output bytes placed so far
    for (int16_t i = 1; i <= count; ++i) {
        auto choiceElement =
            Required(parameters, ModuleChoicePath(i), "SynchronizeChannelsWithSlaveBusParamSet");
        const int32_t c = ChoiceNumber(choiceElement->TransientValue).value_or(-1);
        const int32_t valueItem = 2 * i - 1;
        const int32_t statusItem = 2 * i;
        if (c == 1 || c == 13 || c == 14 || c == 15) {
            Place(channels, valueItem, false, 0);
            Place(channels, statusItem, false, 0);
        } else {
            ++inputs;
            Place(channels, valueItem, true, (inputs - 1) * 40);
            Place(channels, statusItem, true, (inputs - 1) * 40 + 32);
        }
        if (i < 2) {
            continue; // the AI slot has no outputs
        }
        const int32_t setItem = i == 2 ? 7 : 9;
        const int32_t modeItem = setItem + 1;
        switch (c) {
        case 1:
        case 5:
        case 9:
            Place(channels, setItem, false, 0);
            Place(channels, modeItem, false, 0);
            break;
        case 6:
        case 10:
        case 13:
            Place(channels, setItem, true, outputs * 8);
            Place(channels, modeItem, false, 0);
            outputs += 1;
            break;
        case 11:
        case 14:
            Place(channels, setItem, false, 0);
            Place(channels, modeItem, true, outputs * 8);
            outputs += 1;
            break;
        case 7:
        case 12:
        case 15:
            Place(channels, setItem, true, outputs * 8);
            Place(channels, modeItem, true, (outputs + 1) * 8);
            outputs += 2;
            break;
        default:
            datamodel::TraceLine(SyncPlace, "Select Case Error !!! " + choiceElement->Name, nullptr);
            break;
        }
    }
}

bool CopyBusMasterConfigurationToWholeString(Parameters& parameters) {
    auto bytes =
        Required(parameters, BusMasterConfigurationPartPath, "CopyBusMasterConfigurationToWholeString");
    auto wholeString = Required(parameters, WholeStringPath, "CopyBusMasterConfigurationToWholeString");
    const std::string text = datamodel::ByteArrayToHexStr(bytes->TransientValue);
    const std::string fault = SlaveBusParamSetFault(text);
    if (!fault.empty()) {
        const std::string old = WholeStringText(*wholeString);
        if (IsValidSlaveBusParamSet(old)) {
            bytes->TransientValue = datamodel::HexStrToByteArray(old);
        }
        Reject(parameters, CopyPlace, bytes->Name, fault);
        return false;
    }
    wholeString->TransientValue = Variant::String(text);
    return true;
}

void SlaveBusParamSetHandler::OnSlaveBusParamSetElementChanged(const std::shared_ptr<clsDataElement>& element,
                                                               Parameters& parameters, int32_t level) {
    dtm::OnSlaveBusParamSetElementChanged(element, parameters, level);
}

} // namespace dtm
