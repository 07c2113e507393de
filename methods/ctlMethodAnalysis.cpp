#include "methods/ctlMethodAnalysis.h"

#include "datamodel/clsDataElement.h"
#include "platform/com/ComError.h"
#include "platform/com/Variant.h"
#include "platform/os/Paths.h"
#include "platform/os/TextFile.h"
#include "platform/os/VersionInfo.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/IPrivateDataElement.h"
#include "platform/ui/Colors.h"

#include <cstdio>
#include <memory>

namespace methods {

namespace com = platform::com;
namespace runtime = platform::runtime;

namespace {

constexpr int32_t errObjectVariableNotSet = 91;
constexpr int32_t errPathFileAccess = 75;
constexpr const char* CRLF = "\r\n";
constexpr const char* ReportName = "Analysis.txt";
// Flags from this value up are the input, communication and other error bits; the change and status
// bits below it never make an element an error.
constexpr int32_t FirstErrorFlag = 64;
constexpr platform::ui::OleColor ColorRed = 255;

// The standard text form of a value. Arrays (byte strings, value lists) have none; they are written as
// their elements' texts separated by blanks. Null and objects give an empty text.
std::string ValueText(const com::Variant& value) {
    if (value.IsArray()) {
        std::string text;
        for (int32_t i = value.LBound(); i <= value.UBound(); ++i) {
            if (i != value.LBound()) {
                text += ' ';
            }
            text += ValueText(value.Element(i));
        }
        return text;
    }
    if (value.IsNull() || value.IsObject()) {
        return {};
    }
    return com::CStr(value);
}

std::string UpperHex(int32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%X", static_cast<unsigned int>(static_cast<uint32_t>(value)));
    return buffer;
}

void AppendLine(std::string& text, std::string_view line) {
    text += line;
    text += CRLF;
}

} // namespace

ctlMethodAnalysis::ctlMethodAnalysis()
    : clsMethodView(ClassNameText, MethodFrameSettings{.FrameName = "method_Analysis",
                                                       .FrameCaptionKey = "method_analysis",
                                                       .FrameToolTipKey = "method_analysis_tooltip"}) {}

std::string ctlMethodAnalysis::ReportPath() const {
    const auto context = Context();
    const std::string folder = context ? context->InstallFolder() : platform::os::InstallFolder();
    // A fixed name, so the path always stays inside the installation folder.
    return platform::os::ConfinedPath(folder, ReportName).value_or(std::string());
}

std::string ctlMethodAnalysis::WriteAnalysisFile() {
    const auto context = Context();
    if (!context) {
        throw com::ComError(errObjectVariableNotSet, "No runtime context", ClassName());
    }
    m_ErrorText.clear();
    m_ErrorFlag = false;

    const runtime::DTMDeviceInfo& info = context->DTMDeviceInfo();
    // The device-type record of this runtime holds no classification id, date or descriptor; those lines
    // keep their labels with an empty value.
    const std::string headerLines[] = {
        "Device Name= " + info.DeviceTypeName,
        "Classification ID = ",
        "Device Date = ",
        "Device Descriptor = ",
        "Device Type Id = " + ValueText(info.DeviceTypeId),
        "Device Vendor = " + info.Vendor,
        "Device Version= " + platform::os::ComponentVersionText(),
        "Manufacturer Id= " + ValueText(info.ManufacturerId),
        "SubDeviceType= " + info.SubDeviceType,
        "DataSetState= " + std::to_string(context->Parameters().DataSetState()),
    };
    std::string header;
    std::string report;
    for (const std::string& line : headerLines) {
        if (!header.empty()) {
            header += CRLF;
        }
        header += line;
        AppendLine(report, line);
    }
    AppendLine(report, "");

    // A copy: reading units and values must not be disturbed by a container that changes meanwhile.
    const std::vector<runtime::ElementPtr> elements = context->Parameters().Elements();
    for (const runtime::ElementPtr& element : elements) {
        if (!element) {
            continue;
        }
        const auto* data = dynamic_cast<const datamodel::clsDataElement*>(element.get());
        const std::string name = element->IPrivateDataElement_Name();
        AppendLine(report, "[" + name + "]");
        AppendLine(report, "InitialValue = " + (data ? ValueText(data->InitialValue) : std::string()));
        AppendLine(report, "DeviceValue = " + ValueText(element->IPrivateDataElement_DeviceValue()));
        AppendLine(report, "PersistentValue = " + ValueText(element->IPrivateDataElement_PersistentValue()));
        AppendLine(report, "TransientValue = " + ValueText(element->IPrivateDataElement_TransientValue()));
        AppendLine(report, "StrUnit = " + (data ? data->UnitString(*context) : std::string()));
        AppendLine(report, std::string("Validity = ") + (data && data->Validity() ? "True" : "False"));
        AppendLine(report, "CmdErr = " + (data ? data->CmdErr : std::string()));
        AppendLine(report, "DeviceStatus = " + std::to_string(data ? data->DeviceStatus : 0));
        AppendLine(report, "StatusFlags = " + std::to_string(element->IPrivateDataElement_StatusFlags()));
        AppendLine(report, "");
        AppendLine(report, "");

        const int32_t flags = element->IPrivateDataElement_StatusFlags();
        if (flags >= FirstErrorFlag) {
            m_ErrorFlag = true;
            m_ErrorText += "Surface Label = " + (data ? data->Label : std::string()) + CRLF;
            m_ErrorText += "Internal Name = " + name + CRLF;
            m_ErrorText += "Error Code = " + std::to_string(flags) + ", " + UpperHex(flags) + " (Hex)" + CRLF;
            m_ErrorText += CRLF;
        }
    }

    const std::string path = ReportPath();
    if (path.empty() || platform::os::WriteTextFile(path, report)) {
        throw com::ComError(errPathFileAccess, "Path/File access error: " + path, ClassName());
    }
    return header;
}

int16_t ctlMethodAnalysis::EnterState(int16_t newState) {
    switch (newState) {
    case 0:
        IdleEntry("txt_analysis_state_0");
        break;
    case 1:
        if (!ClaimingEntry()) {
            return 0;
        }
        ShowState(true, 20, DictText("txt_analysis_state_1"));
        break;
    case 2:
        ShowState(true, 40, DictText("txt_analysis_state_2") + CRLF + ReportPath());
        break;
    case 3: {
        // The report is written before anything changes on screen, so a failed write leaves state 2 shown.
        const std::string text = DictText("txt_analysis_state_3");
        const std::string header = WriteAnalysisFile();
        ShowState(false, 60, text + CRLF + header);
        break;
    }
    case 4:
        TextColor(ColorRed);
        ShowState(false, 80, DictText("txt_analysis_state_4") + CRLF + CRLF + m_ErrorText);
        break;
    case 5:
        ShowState(false, 90, DictText("txt_analysis_state_5"));
        break;
    default:
        break;
    }
    return newState;
}

void ctlMethodAnalysis::OnOk() {
    switch (IDDMethod_MethodState()) {
    case 0:
        if (const auto context = Context(); context && context->User().UserLevel < 2) {
            ShowMessage("error_user_level_too_low", runtime::vbExclamation);
            return;
        }
        IDDMethod_ChangeState(1);
        break;
    case 1:
        IDDMethod_ChangeState(2);
        break;
    case 2:
        IDDMethod_ChangeState(3);
        break;
    case 3:
        IDDMethod_ChangeState(m_ErrorFlag ? 4 : 5);
        break;
    case 4:
    case 5:
        IDDMethod_ChangeState(0);
        break;
    default:
        break;
    }
}

void ctlMethodAnalysis::OnCancel() {
    const int16_t state = IDDMethod_MethodState();
    if (state == 1 || state == 2) {
        IDDMethod_ChangeState(0);
    }
}

} // namespace methods
