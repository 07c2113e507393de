#include "views/online/ctlNoMoreWindows.h"

#include "platform/com/ComError.h"
#include "platform/os/Paths.h"
#include "platform/runtime/DTMContext.h"
#include "platform/ui/Picture.h"
#include "platform/ui/StdControls.h"

namespace views {

namespace {

constexpr int32_t errObjectVariableNotSet = 91;

ViewTraits NoticeTraits() {
    ViewTraits traits;
    traits.LockOnInit = false;
    traits.HasHelp = false;
    traits.HasEmbeddedViews = true;
    return traits;
}

} // namespace

ctlNoMoreWindows::ctlNoMoreWindows() : clsViewBase(ClassNameText, NoticeTraits()) {}

void ctlNoMoreWindows::SetControlsCaptions(int32_t languageId) {
    (void)languageId;
    const auto context = GetDTMContext();
    if (!context) {
        throw platform::com::ComError(errObjectVariableNotSet, "No runtime context", ClassName());
    }
    Get<platform::ui::PictureBox>("Picture1")
        .Picture(
            platform::ui::LoadPicture(platform::os::JoinPath(context->InstallFolder(), "Resources/mw.ico")));
    // Unchanged: no arguments and no references are resolved in this text.
    Get<platform::ui::TextBox>("txtwarning")
        .Text(platform::com::CStr(
            context->Dictionary().GetValue("keys", "txt_warning_max_two_controls", "text")));
}

} // namespace views
