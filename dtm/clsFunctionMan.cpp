#include "dtm/clsFunctionMan.h"

#include "datamodel/IniHelpers.h"
#include "datamodel/LanguageTexts.h"
#include "datamodel/TraceHelpers.h"
#include "datamodel/clsDataElement.h"
#include "dtm/DTMState.h"
#include "dtm/NavigationTree.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/controls/ctlParameter.h"
#include "platform/fdt/IDtmEvents.h"
#include "platform/fdt/IFdtContainer.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/DocumentationBuilder.h"
#include "platform/runtime/FunctionCallHelper.h"
#include "platform/runtime/FunctionFilters.h"
#include "platform/ui/UserControl.h"
#include "platform/xml/XmlDocument.h"

#include <array>
#include <exception>

namespace dtm {

namespace {

using platform::com::ComError;
using platform::com::Variant;
using platform::runtime::DTMContext;

constexpr int32_t errObjectNotSet = 91;
constexpr int32_t vbOKOnly = 0;
// The documentation marks live in the upper half of ElementMode; the mask keeps the lower half. Written as
// a 32-bit literal: a 16-bit one would sign-extend and keep everything.
constexpr int32_t LowerModeBits = 0x0000FFFF;

constexpr std::array<const char*, 8> ViewGroups = {
    "OnlineParameterize",   "Simulation", "MeasuredValues", "SensorOutputs",
    "FunctionBlockOutputs", "Trend",      "Alarm",          "Diagnosis"};

platform::fdt::IDtmEvents& EventsOf(DTMContext& context) {
    const std::shared_ptr<platform::fdt::IDtmEvents> events = context.DTMEvents();
    if (!events) {
        throw ComError(errObjectNotSet, {}, "clsFunctionMan");
    }
    return *events;
}

void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    std::size_t position = 0;
    while ((position = text.find(what, position)) != std::string::npos) {
        text.replace(position, what.size(), with);
        position += with.size();
    }
}

// The parameter control behind a GetParameters item: an extender's inner object or the control itself.
std::shared_ptr<platform::controls::ctlParameter>
AsParameterControl(const std::shared_ptr<platform::com::Object>& item) {
    if (auto extender = std::dynamic_pointer_cast<platform::ui::Extender>(item)) {
        return extender->ObjectAs<platform::controls::ctlParameter>();
    }
    return std::dynamic_pointer_cast<platform::controls::ctlParameter>(item);
}

std::shared_ptr<DTMState> StateOf(DTMContext& context) {
    return std::dynamic_pointer_cast<DTMState>(context.DTMState());
}

// Clears the documentation marks of every element when a documentation request ends, however it ends, so
// no mark reaches the next request.
class MarkClearer {
public:
    explicit MarkClearer(DTMContext& context) : m_Context(context) {}
    MarkClearer(const MarkClearer&) = delete;
    MarkClearer& operator=(const MarkClearer&) = delete;
    ~MarkClearer() {
        try {
            for (const auto& element : m_Context.Parameters().Elements()) {
                element->IPrivateDataElement_ElementMode(element->IPrivateDataElement_ElementMode() &
                                                         LowerModeBits);
            }
        } catch (const std::exception& error) {
            datamodel::TraceLine("clsFunctionMan-GetDocumentation", error.what(), &m_Context);
        }
    }

private:
    DTMContext& m_Context;
};

} // namespace

bool clsFunctionMan::IPrivateFunctions_OnGUIRequest(DTMContext& context, const std::string& /*text*/,
                                                    platform::runtime::GUIRequestCode requestCode,
                                                    const Variant& data) {
    switch (requestCode) {
    case platform::runtime::drcPrintRequest: {
        platform::runtime::FunctionCallHelper helper;
        helper.FunctionId(platform::com::CLng(data));
        const std::string call = helper.BuildFunctionCall(context);
        EventsOf(context).IDtmEvents_PrintRequest(context.SystemTag, call);
        return true;
    }
    case platform::runtime::drcSaveRequest: {
        const std::shared_ptr<platform::fdt::IFdtContainer> container = context.Container();
        if (!container) {
            throw ComError(errObjectNotSet, {}, "clsFunctionMan");
        }
        return container->IFdtContainer_SaveRequest(context.SystemTag);
    }
    default:
        return false;
    }
}

std::string
clsFunctionMan::IPrivateFunctions_GetFunctions(DTMContext& context,
                                               platform::runtime::OperationPhase& /*operationPhase*/) {
    platform::runtime::FunctionFilters funcs;
    DetermineFunctionFilters(context, funcs);
    return funcs.BuildFunctions(context, "DTMFunctions");
}

bool clsFunctionMan::IPrivateFunctions_InvokeFunctionRequest(
    DTMContext& context, const std::string& invokeId, platform::runtime::FunctionCallHelper& functionCall) {
    if (!m_ActiveInvokeId.empty()) {
        return false;
    }
    m_ActiveInvokeId = invokeId;
    // Emptied on every way out: a failing runtime call must not leave later requests refused.
    struct Clear {
        std::string& id;
        ~Clear() { id.clear(); }
    } clear{m_ActiveInvokeId};

    if (functionCall.FunctionId() != PrintFunctionId) {
        return false;
    }
    const std::string call = functionCall.BuildFunctionCall(context);
    platform::fdt::IDtmEvents& events = EventsOf(context);
    events.IDtmEvents_PrintRequest(context.SystemTag, call);
    events.IDtmEvents_FunctionFinished(m_ActiveInvokeId, true);
    return true;
}

std::string
clsFunctionMan::IPrivateFunctions_GetActiveXProgId(DTMContext& context,
                                                   platform::runtime::FunctionCallHelper& functionCall) {
    const int32_t functionId = functionCall.FunctionId();
    const std::shared_ptr<DTMState> state = StateOf(context);
    if (state && state->Is95_98_Or_Me && context.GUIManager().OpenGUIs() > 0 &&
        functionId != MonitorFunctionId) {
        return std::string(NoMoreWindowsProgId);
    }
    return ViewProgId(functionId);
}

std::string clsFunctionMan::ViewProgId(int32_t functionId) {
    const char* viewClass = nullptr;
    if (functionId >= 1 && functionId <= 10) {
        viewClass = "ctlNavigation";
    } else {
        switch (functionId) {
        case 11:
            viewClass = "ctlChannelAssign";
            break;
        case 12:
            viewClass = "ctlProfilViewDyn";
            break;
        case 13:
            viewClass = "ctl_TR_Monitor";
            break;
        case 14:
            viewClass = "ctlMethodAnalysis";
            break;
        case 15:
            viewClass = "ctlAbout";
            break;
        case 19:
            viewClass = "ctlMethodDefaultData";
            break;
        default:
            return {};
        }
    }
    return TreeViewProgId(viewClass);
}

int32_t clsFunctionMan::DocumentationMask(int32_t functionId, const Variant& argument) {
    if (!argument.IsEmpty() && platform::com::IsNumeric(argument)) {
        int32_t n = -1;
        try {
            n = platform::com::CLng(argument);
        } catch (const ComError&) {
            // A number beyond the Long range is one of the "other" numbers, which select nothing.
            return 0;
        }
        return n >= 0 && n <= 11 ? static_cast<int32_t>(0x10000u << n) : 0;
    }
    switch (functionId) {
    case 1:
        return 0x2000000;
    case 2:
        return 0x8000000;
    case 3:
        return 0x200000;
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
        return 0x800000;
    case 9:
        return 0x100000;
    default:
        return 0;
    }
}

std::string
clsFunctionMan::IPrivateFunctions_GetDocumentation(DTMContext& context,
                                                   platform::runtime::FunctionCallHelper& functionCall) {
    MarkClearer clearMarks(context);
    const int32_t functionId = functionCall.FunctionId();
    const int32_t mask = DocumentationMask(functionId, functionCall.Argument());

    const std::shared_ptr<DTMState> state = StateOf(context);
    platform::xml::XmlDocument tree;
    if (!tree.LoadXml(state ? state->m_TreeStructure : std::string())) {
        context.MsgBox(GetXMLParseErrorText(&tree), vbOKOnly);
    } else if (const platform::xml::XmlNode root = TreeRoot(tree)) {
        const platform::xml::XmlNode node =
            FindElementByAttribute(root.ChildNodes(), TreeAttrFunctionId, std::to_string(functionId));
        WalkNavigationTree(context, node, mask);
    }
    return platform::runtime::DocumentationBuilder().Build(context, "DTMDoc", mask, "");
}

void clsFunctionMan::DetermineFunctionFilters(DTMContext& context,
                                              platform::runtime::FunctionFilters& funcs) {
    const std::string iniFile = datamodel::DTMIniFile(context);
    const bool online = context.CommManager().OnlineState();
    const int32_t onlineWord = online ? platform::runtime::ffUsable : 0;
    const int32_t offlineWord = online ? 0 : platform::runtime::ffUsable;
    const int32_t viewsOfflineWord =
        datamodel::ReadIniString(iniFile, "Advanced", "ViewCtrlsOffline") == "True"
            ? platform::runtime::ffUsable
            : 0;
    const int32_t viewWord = onlineWord | viewsOfflineWord;

    for (const char* group : ViewGroups) {
        funcs.SetFilter(group, viewWord, 0);
    }
    funcs.SetFilter("ChannelAssignment", offlineWord, 0);
    funcs.SetFilter("SaveLoadDataSets", offlineWord, 0);

    if (datamodel::ReadIniString(iniFile, "Advanced", "DTMFeatures") == DeveloperFeatures) {
        funcs.RemoveFilter("DTM_TR_Monitor");
    } else {
        funcs.SetFilter("DTM_TR_Monitor", platform::runtime::ffHidden, 0);
    }
}

void clsFunctionMan::WalkNavigationTree(DTMContext& context, const platform::xml::XmlNode& node,
                                        int32_t mask) {
    if (!node) {
        return;
    }
    const std::string progId = node.GetAttribute(TreeAttrCtl).value_or("");
    const int32_t functionId =
        platform::com::CLng(Variant::String(node.GetAttribute(TreeAttrFunctionId).value_or("")));

    // Kept until the node's subtree has been walked, as a view's children may share what it created.
    std::shared_ptr<platform::com::Object> control;
    if (!progId.empty()) {
        const platform::com::ClassRegistry& classes =
            m_Classes != nullptr ? *m_Classes : platform::com::ClassRegistry::Instance();
        try {
            control = classes.TryCreate(progId);
        } catch (const std::exception& error) {
            datamodel::TraceLine("clsFunctionMan-WalkNavigationTree", progId + ": " + error.what(), &context);
        }
        const auto navigation = std::dynamic_pointer_cast<IPrivateNavigation>(control);
        if (!navigation) {
            datamodel::TraceLine("clsFunctionMan-WalkNavigationTree", "View skipped: " + progId, &context);
        } else {
            const int16_t blockNumber = datamodel::GetBlockNumberFromViewId(functionId);
            std::string channelText;
            if (auto block = std::dynamic_pointer_cast<datamodel::clsDataElement>(
                    context.Parameters().GetElement("~/BLOCK/" + std::to_string(blockNumber)))) {
                channelText = platform::com::CStr(block->InitialValue);
            }
            const auto blockType = datamodel::GetBlockTypeFromViewId(functionId);
            std::string blockText = datamodel::GetBlockPathPrefix(blockType, context, blockNumber);
            if (!blockText.empty()) {
                blockText.pop_back();
            }
            const auto parameters = navigation->IPrivateNavigation_GetParameters("");
            for (const auto& item : parameters) {
                const auto parameterControl = AsParameterControl(item);
                if (!parameterControl) {
                    continue;
                }
                std::string tag = parameterControl->parameterTag();
                ReplaceAll(tag, "%d", std::to_string(blockNumber));
                ReplaceAll(tag, "%ch", channelText);
                ReplaceAll(tag, "%blk", blockText);
                platform::runtime::ElementPtr element;
                try {
                    element = context.Parameters().GetElement(tag);
                } catch (const std::exception&) {
                    // A failing look-up counts as no element.
                }
                if (element) {
                    element->IPrivateDataElement_ElementMode(element->IPrivateDataElement_ElementMode() |
                                                             mask);
                }
            }
        }
    }
    for (const platform::xml::XmlNode& child : node.ChildNodes()) {
        if (child.NodeType() == platform::xml::XmlNodeType::Element) {
            WalkNavigationTree(context, child, mask);
        }
    }
}

} // namespace dtm
