// ctlParamHelp: the help box a view shows for one of its parameter controls, and the capability to find it.
#pragma once

#include "platform/ui/UserControl.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform::controls {

class ctlParamHelp;

// Implemented by a view that offers a help control to its parameter controls. A view without it (or one
// answering null) simply shows no help.
class IHasParamHelp {
public:
    virtual ~IHasParamHelp() = default;
    virtual std::shared_ptr<ctlParamHelp> GetParamHelpCtl() = 0;
};

// Bits of the design key "autoposition": how ShowHelp places the box next to the control it explains.
enum HelpAutoPosition : int32_t {
    hapFollowLeft = 0x1,  // the box's left edge follows the control's left edge
    hapFollowTop = 0x2,   // the box lies below the control (above it when there is no room below)
    hapKeepInsideX = 0x4, // moved left as far as needed to stay inside the view
    hapKeepInsideY = 0x8, // moved up as far as needed to stay inside the view
};

// A small tool box with the help text of one parameter. The link sets HelpText and calls ShowHelp with
// the window handle of the parameter control; the box then shows itself next to that control (as far as
// "autoposition" asks) and paints the text. Headless, the text and handle of every show stay readable.
class ctlParamHelp : public platform::ui::UserControl {
public:
    ctlParamHelp();

    const std::string& HelpText() const { return m_HelpText; }
    void HelpText(std::string text);

    // Shows the help for the control whose window handle this is. A handle that belongs to no control
    // of the view still shows the box, where it lies.
    void ShowHelp(int32_t hWnd);
    // Hides the box again (the user closed it).
    void HideHelp();

    bool IsShowing() const { return m_Showing; }
    // The handle given to the last ShowHelp (0 before any) and the number of shows.
    int32_t ShownFor() const { return m_ShownFor; }
    int32_t ShowCount() const { return m_ShowCount; }

    int32_t AutoPosition() const { return m_AutoPosition; }
    void AutoPosition(int32_t value) { m_AutoPosition = value; }

protected:
    void UserControl_InitProperties() override;
    void UserControl_ReadProperties(const platform::com::PropertyBag& bag) override;
    void UserControl_WriteProperties(platform::com::PropertyBag& bag) override;
    void UserControl_Paint(platform::ui::DisplayList& canvas) override;

private:
    void PlaceNextTo(const platform::ui::Control& target);

    std::string m_HelpText;
    int32_t m_AutoPosition = 0;
    bool m_Showing = false;
    int32_t m_ShownFor = 0;
    int32_t m_ShowCount = 0;
};

} // namespace platform::controls
