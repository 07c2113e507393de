#include "datamodel/ShellHelpers.h"

#include "platform/os/Paths.h"
#include "platform/os/ShellOpen.h"
#include "platform/runtime/DTMContext.h"

namespace datamodel {
namespace {

// The shell's convention: a result above 32 is success.
constexpr int32_t ShellSuccessAbove = 32;

} // namespace

bool ShellOpen(const std::string& fileName) {
    return platform::os::ShellExecute(fileName) > ShellSuccessAbove;
}

void ShowHelp(platform::runtime::DTMContext& context, int64_t /*ownerWindow*/) {
    const std::string folder = context.InstallFolder();
    const std::string help = platform::os::JoinPath(
        folder, "\\DTMHelp" + std::to_string(context.GUIManager().LanguageId()) + ".chm");
    if (platform::os::ShellExecute(help, folder) > ShellSuccessAbove) {
        return;
    }
    if (platform::os::ShellExecute(platform::os::JoinPath(folder, "\\DTMHelp1033.chm"), folder) >
        ShellSuccessAbove) {
        return;
    }
    const auto text = context.Dictionary().TryGetValue("keys", "error_help_file_not_found", "text");
    context.MsgBox(text.value_or(std::string{}), platform::runtime::vbOKOnly);
}

} // namespace datamodel
