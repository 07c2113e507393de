#include "views/online/ctlAbout.h"

#include "platform/com/ComError.h"
#include "platform/os/VersionInfo.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/IPrivateDataModel.h"
#include "platform/ui/StdControls.h"

namespace views {

namespace {

constexpr int32_t errObjectVariableNotSet = 91;

ViewTraits AboutTraits() {
    ViewTraits traits;
    traits.HasHeadline = true;
    traits.HasHelp = false;
    traits.HasEmbeddedViews = true;
    return traits;
}

} // namespace

ctlAbout::ctlAbout() : clsViewBase(ClassNameText, AboutTraits()) {}

std::string ctlAbout::AboutInfoText(platform::runtime::DTMContext& context) {
    // The runtime's device-type record carries no descriptor; the component's own descriptor text is the
    // one the data model gives every channel, so the about view shows the same.
    const auto dataModel = context.Parameters().DataModel();
    const std::string descriptor = dataModel ? dataModel->IPrivateDataModel_DTMDescriptor() : std::string();
    const auto& version = platform::os::ComponentVersion();
    return context.DTMDeviceInfo().Vendor + "\r\n" + descriptor +
           "\r\nSoftware:  " + std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
           std::to_string(version.revision);
}

void ctlAbout::SetControlsCaptions(int32_t languageId) {
    (void)languageId;
    const auto context = GetDTMContext();
    if (!context) {
        throw platform::com::ComError(errObjectVariableNotSet, "No runtime context", ClassName());
    }
    Get<platform::ui::Label>("about_info_lbl").Caption(AboutInfoText(*context));
}

} // namespace views
