#include "datamodel/clsDataModel.h"

#include "datamodel/ChangePropagation.h"
#include "datamodel/DataModelHelpers.h"
#include "datamodel/LanguageHelpers.h"
#include "datamodel/LanguageTexts.h"
#include "datamodel/ModelBuild.h"
#include "platform/com/ComError.h"
#include "platform/os/VbString.h"
#include "platform/os/VersionInfo.h"
#include "platform/runtime/DTMContext.h"

namespace datamodel {
namespace {

using platform::com::Variant;
using platform::runtime::Parameters;

constexpr const char* DictionaryName = "DTMDictionary";

// Restores a counter however the scope is left.
class DepthScope {
public:
    explicit DepthScope(int32_t& depth) : m_Depth(depth) { ++m_Depth; }
    ~DepthScope() { --m_Depth; }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;

private:
    int32_t& m_Depth;
};

std::shared_ptr<clsDataElement> AsDataElement(const platform::runtime::ElementPtr& element) {
    auto dataElement = std::dynamic_pointer_cast<clsDataElement>(element);
    if (!dataElement) {
        throw platform::com::ComError::TypeMismatch("clsDataModel");
    }
    return dataElement;
}

} // namespace

clsDataModel& DataModelOf(Parameters& parameters) {
    auto* model = dynamic_cast<clsDataModel*>(parameters.DataModel().get());
    if (model == nullptr) {
        throw platform::com::ComError(91, {}, "DataModel");
    }
    return *model;
}

clsDataModel& DataModelOf(platform::runtime::DTMContext& context) {
    return DataModelOf(context.Parameters());
}

blocks::units::clsPROFIBUSProfil3Units& clsDataModel::PROFIBUSProfil3Units() {
    if (!m_Units) {
        throw platform::com::ComError(91, {}, "clsDataModel.PROFIBUSProfil3Units");
    }
    return *m_Units;
}

std::string clsDataModel::IPrivateDataModel_DTMName() {
    return std::string(platform::os::ComponentVersion().title);
}

std::string clsDataModel::IPrivateDataModel_DTMVendor() {
    return std::string(platform::os::ComponentVersion().companyName);
}

std::string clsDataModel::IPrivateDataModel_DTMVersion() {
    return platform::os::ComponentVersionText();
}

Variant clsDataModel::IPrivateDataModel_DTMDate() {
    const std::string_view comments = platform::os::ComponentVersion().comments;
    const int32_t position = InStrRevLike(comments, "####-##-##", 0);
    if (position == 0) {
        throw platform::com::ComError::TypeMismatch("clsDataModel.DTMDate");
    }
    return platform::com::CDate(Variant::String(platform::os::Mid(comments, position, 10)));
}

std::string clsDataModel::IPrivateDataModel_DTMDescriptor() {
    return std::string(platform::os::ComponentVersion().fileDescription);
}

void clsDataModel::IPrivateDataModel_CreateModel(DTMContext& context) {
    auto& dictionary = context.Dictionary();
    if (!dictionary.Document()) {
        dictionary.Load(context, DictionaryName);
    }
    m_Units = std::make_unique<blocks::units::clsPROFIBUSProfil3Units>();
    // The texts of the new elements are loaded by the first SetLanguage after their values exist.
    m_LanguageId = 0;
    CreateDataModel(context);
    context.Parameters().DataSetState(platform::runtime::dssSaved);
    context.CommManager().OptionA(1);
    context.CommManager().OptionB(2);
}

void clsDataModel::IPrivateDataModel_SetLanguage(DTMContext& context, int32_t languageId) {
    const int32_t lang = MakeLcid(PrimaryLangId(languageId), 0, 0);
    if (m_LanguageId != 0 && m_LanguageId == lang) {
        return;
    }
    try {
        auto& dictionary = context.Dictionary();
        bool switched = dictionary.SetLanguage(lang, false);
        if (!switched) {
            switched = dictionary.Load(context, DictionaryName) && dictionary.SetLanguage(lang, false);
        }
        // Taking a failed switch for success would keep the old texts and skip every later try.
        if (!switched) {
            throw platform::com::ComError(5, "The dictionary of the language cannot be loaded",
                                          "SetLanguage");
        }
        LoadUnitTexts(context);
        LoadLanguageTexts(context);
    } catch (const std::exception&) {
        context.ShowMessage("Error setting LanguageId " + std::to_string(languageId));
        return;
    }
    m_LanguageId = lang;
    const auto elements = context.Parameters().Elements();
    for (const auto& item : elements) {
        auto element = std::dynamic_pointer_cast<clsDataElement>(item);
        if (element && (element->ElementMode & emDeviceCommand) == 0) {
            UpdateBlockDependencies(element, context.Parameters(), true);
        }
    }
}

void clsDataModel::LoadUnitTexts(DTMContext& context) {
    auto& dictionary = context.Dictionary();
    const platform::xml::XmlNode units = dictionary.GetNode("units");
    if (units.IsNull()) {
        return;
    }
    auto& table = PROFIBUSProfil3Units();
    for (int32_t code = blocks::units::pp3MinConstUnitIdx; code <= blocks::units::pp3MaxUnitIdx; ++code) {
        const platform::xml::XmlNode entry = dictionary.GetChildNode(units, "unit_" + std::to_string(code));
        if (entry.IsNull()) {
            continue;
        }
        auto text = entry.GetAttribute("text");
        if (!text) {
            throw platform::com::ComError::InvalidUseOfNull("LoadUnitTexts");
        }
        table.PROFIBUSProfil3UnitString(code, *text);
    }
}

void clsDataModel::IPrivateDataModel_DataChanged(const ElementPtr& element, DTMContext& context) {
    auto dataElement = AsDataElement(element);
    {
        DepthScope depth(m_NestingDepth);
        PropagateDataChanged(dataElement, context, m_NestingDepth);
    }
    if (m_NestingDepth == 0) {
        EvaluateDataSetState(context);
    }
}

void clsDataModel::IPrivateDataModel_DataSetChanged(DTMContext& context) {
    m_ProcessingCompleteValidation = true;
    try {
        Parameters& parameters = context.Parameters();
        const auto elements = parameters.Elements();
        for (const auto& item : elements) {
            auto element = std::dynamic_pointer_cast<clsDataElement>(item);
            if (!element || (element->ElementMode & emDeviceCommand) != 0) {
                continue;
            }
            // The element counts as being handled, so what it announces arrives one level deeper and it
            // cannot bounce back to itself.
            Parameters::ChangeScope scope(parameters, item);
            DepthScope depth(m_NestingDepth);
            PropagateDataChanged(element, context, 1);
        }
    } catch (...) {
        m_ProcessingCompleteValidation = false;
        throw;
    }
    m_ProcessingCompleteValidation = false;
    EvaluateDataSetState(context);
}

void clsDataModel::EvaluateDataSetState(DTMContext& context) {
    Parameters& parameters = context.Parameters();
    int32_t flagState = platform::runtime::dssOnline;
    bool changed = false;
    bool online = true;
    bool saved = true;
    const auto elements = parameters.Elements();
    for (const auto& item : elements) {
        auto element = std::dynamic_pointer_cast<clsDataElement>(item);
        if (!element) {
            continue;
        }
        if (flagState == platform::runtime::dssOnline && (element->StatusFlags() & 0xF008) != 0) {
            flagState = platform::runtime::dssChanged;
        }
        if (!(changed && !online) && element->ValueType != vtRecord && element->Name != "~/DataStatus") {
            if ((element->CalcParamStatusFlags(context, element->TransientValue) & sfChanged) != 0) {
                changed = true;
                online = false;
            } else if (element->IPrivateDataElement_IsDownloadParam(context) ||
                       element->IPrivateDataElement_IsUploadParam(context)) {
                if (!element->PersistentValue.IsEmpty() || element->DeviceValue.IsEmpty() ||
                    !VariantsEqual(element->TransientValue, element->DeviceValue)) {
                    online = false;
                }
            }
        }
        if (saved && (element->ElementMode & emDataSetMember) != 0 &&
            !VariantsEqual(element->TransientValue, element->PersistentValue)) {
            saved = false;
        }
    }
    const uint8_t status = changed ? 2 : online ? 1 : saved ? 0 : 3;
    auto dataStatus = std::dynamic_pointer_cast<clsDataElement>(parameters.GetElement("~/DataStatus"));
    if (!dataStatus) {
        throw platform::com::ComError(91, {}, "EvaluateDataSetState");
    }
    // Strict comparison: the first result 0 must be written although Empty reads as 0.
    if (!VariantsEqual(dataStatus->TransientValue, Variant::Byte(status))) {
        dataStatus->TransientValue = Variant::Byte(status);
        context.GUIManager().NotifyParameterChanged(dataStatus, "");
    }
    parameters.DataSetState(flagState);
}

bool clsDataModel::IPrivateDataModel_BuildTransactionRequest(DTMContext& context,
                                                             platform::runtime::TransactionRequest& request,
                                                             bool bWrite, const ElementPtr& element) {
    return BuildTransactionRequest(context, request, bWrite, element);
}

bool clsDataModel::IPrivateDataModel_ReadTransactionResponse(DTMContext& context,
                                                             platform::runtime::TransactionRequest& response,
                                                             bool bWrite, const ElementPtr& element) {
    return ReadTransactionResponse(context, response, bWrite, element, m_RetryState);
}

} // namespace datamodel
