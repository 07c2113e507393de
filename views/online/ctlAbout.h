// ctlAbout: the about view (device headline, profile revision, vendor, descriptor and software version).
#pragma once

#include "views/framework/ViewBase.h"

#include <cstdint>
#include <string>

namespace platform::runtime {
class DTMContext;
} // namespace platform::runtime

namespace views {

// The view the frame opens for the about function. The headline shows the device type and, from the
// first notification of "PHYS/DIAGNOSIS" on, the diagnosis state; the information label is rebuilt on
// every language change, never on a parameter change. Controls on it that are DTM views themselves are
// initialised and released with it.
class ctlAbout : public clsViewBase {
public:
    static constexpr const char* ClassNameText = "ctlAbout";

    ctlAbout();

    // The information text: vendor, CR LF, descriptor, CR LF, "Software:  " and the component version.
    static std::string AboutInfoText(platform::runtime::DTMContext& context);

protected:
    // Only the information label takes a text; the view's other captions stay as designed.
    void SetControlsCaptions(int32_t languageId) override;
};

} // namespace views
