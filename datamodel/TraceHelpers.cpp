#include "datamodel/TraceHelpers.h"

#include "datamodel/IniHelpers.h"
#include "datamodel/ProjectHelpers.h"
#include "datamodel/clsDataElement.h"
#include "platform/os/DateTime.h"
#include "platform/os/Paths.h"
#include "platform/os/TextFile.h"
#include "platform/os/VbString.h"
#include "platform/runtime/DTMContext.h"

namespace datamodel {
namespace {

constexpr std::string_view SwitchOn = "ExternalFile";

struct TraceSwitch {
    std::string_view section;
    std::string value;
};

TraceSwitch& ComponentSwitch() {
    static TraceSwitch traceSwitch{"TimeCritical", {}};
    return traceSwitch;
}

TraceSwitch& ChannelSwitch() {
    static TraceSwitch traceSwitch{"ChannelAssignment", {}};
    return traceSwitch;
}

// Only a non-empty value is kept, so a key added later is still seen while the key is missing.
bool IsSwitchedOn(TraceSwitch& traceSwitch) {
    if (traceSwitch.value.empty()) {
        traceSwitch.value = ReadIniString(DTMIniFile(), traceSwitch.section, "Trace");
    }
    return traceSwitch.value == SwitchOn;
}

bool AppendLine(std::string_view relativePath, std::string_view line) noexcept {
    try {
        std::string text(line);
        text += "\r\n";
        return !platform::os::AppendTextFile(platform::os::InstallPath(relativePath), text);
    } catch (...) {
        return false;
    }
}

std::string TagField(platform::runtime::DTMContext& context) {
    auto& parameters = context.Parameters();
    if (!parameters.IsReady()) {
        return "TAG N.A.: ";
    }
    std::string tag;
    if (auto element = std::dynamic_pointer_cast<clsDataElement>(parameters.GetElement("~/Tag"))) {
        tag = platform::com::CStr(element->TransientValue);
    }
    if (tag.empty()) {
        return "EMPTYTAG: ";
    }
    const int32_t length = platform::os::Len(tag);
    if (length < 8) {
        tag += platform::os::Space(8 - length);
    }
    return tag + ": ";
}

void WriteTrace(TraceSwitch& traceSwitch, std::string_view relativePath, std::string_view procName,
                std::string_view text, platform::runtime::DTMContext* context) noexcept {
    try {
        if (!IsSwitchedOn(traceSwitch)) {
            return;
        }
        AppendLine(relativePath, BuildTraceLine(procName, text, context));
    } catch (...) {
        // A trace never disturbs its caller.
    }
}

} // namespace

std::string BuildTraceLine(std::string_view procName, std::string_view text,
                           platform::runtime::DTMContext* context) {
    std::string line = platform::os::GeneralDateText(platform::os::Now());
    line += ' ';
    line += DTMTypeName();
    line += ": ";
    if (context == nullptr) {
        line += "TAG N.A.: SYST. N.A.: ";
    } else {
        line += TagField(*context);
        line += context->SystemTag.empty() ? std::string("EMPTY SYSTAG: ") : context->SystemTag + ": ";
    }
    line += procName;
    line += ": ";
    line += text;
    return line;
}

void TraceLine(std::string_view procName, std::string_view text,
               platform::runtime::DTMContext* context) noexcept {
    WriteTrace(ComponentSwitch(), "\\TraceInfoFile.txt", procName, text, context);
}

void ChannelTraceLine(std::string_view procName, std::string_view text,
                      platform::runtime::DTMContext* context) noexcept {
    WriteTrace(ChannelSwitch(), "\\ChannelTraceFile.txt", procName, text, context);
}

bool AppendTraceInfoFile(std::string_view line) noexcept {
    return AppendLine("\\TraceInfoFile.txt", line);
}

bool AppendChannelTraceFile(std::string_view line) noexcept {
    return AppendLine("\\ChannelTraceFile.txt", line);
}

void ResetTraceSwitches() {
    ComponentSwitch().value.clear();
    ChannelSwitch().value.clear();
}

} // namespace datamodel
