// ctlParamSite: the parameter site of a view, which binds every parameter control of the view through a link.
#pragma once

#include "platform/runtime/IPrivateParamLink.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/UserControl.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform::controls {

class ctlParameter;

// The keys of the status pictures handed to every link; each is the file "<key>.bmp" in the folder
// "Resources/ParamStatus" of the installation.
inline constexpr std::array<std::string_view, 14> ParamStatusKeys = {
    "CommErr",  "AnyErr",        "RangeErr", "InputErr", "Needed",     "Changed",     "Dynamic1",
    "Dynamic2", "OptionalParam", "Locked",   "Initial",  "SavedValue", "OnlineValue", "Blank"};

// One per view, invisible at run time. Init walks the view's controls in collection order and binds
// each parameter control (kind "ctlParameter") through a fresh link from the prototype; a control whose
// link cannot be bound (its tag names no element) stays unbound, shown empty and locked, with a trace
// line, and the rest of the view binds as usual. Afterwards the site forwards the view's calls to its
// links. A failing link does not keep the others from being called: the first error is raised again
// after all of them had their turn. After Exit (also run by Terminate) no call reaches a link any
// more; ParameterChanged, EnableControls and the others are then accepted and do nothing.
class ctlParamSite : public platform::ui::UserControl {
public:
    ctlParamSite();
    ~ctlParamSite() override;

    // A second Init first exits the links of the first.
    void Init(const std::shared_ptr<platform::runtime::DTMContext>& context, std::string& invokeId,
              const std::shared_ptr<platform::runtime::IPrivateParamLink>& link);
    void SetLanguage(int32_t& languageId);
    void Exit();
    // Updates the links bound to this element.
    void ParameterChanged(const platform::runtime::ElementPtr& element);
    void ParameterSetChanged();
    void ValidateParameters();
    // False makes every bound control read-only, True editable again as far as its link allows: the
    // site's state is kept apart from each control's Locked, so neither undoes the other.
    void EnableControls(bool& enable);

    bool IsInitialized() const { return m_Initialized; }
    bool ControlsEnabled() const { return m_Enabled; }
    // The links bound now, in the order of their controls.
    const std::vector<std::shared_ptr<platform::runtime::IPrivateParamLink>>& Links() const {
        return m_Links;
    }
    // The status pictures, loaded at the first Init from the context's installation folder. A picture
    // that cannot be loaded is left out with a trace line.
    const std::shared_ptr<platform::ui::ImageList>& StatusImages() const { return m_StatusImages; }

protected:
    void UserControl_Terminate() override;

private:
    void LoadStatusImages(const platform::runtime::DTMContext& context);
    template <class Call> void ForEachLink(Call call);

    std::vector<std::shared_ptr<platform::runtime::IPrivateParamLink>> m_Links;
    // The control of each link, in the same order, so that enabling reaches the controls, not the links.
    std::vector<std::weak_ptr<ctlParameter>> m_Controls;
    std::shared_ptr<platform::ui::ImageList> m_StatusImages;
    bool m_Initialized = false;
    bool m_Enabled = true;
};

} // namespace platform::controls
