// ctlStatus: the status strip with connection, data-set and (optionally) diagnosis panels and a cyclic
// refresh.
#pragma once

#include "platform/runtime/TransGrp.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/ControlKinds.h"
#include "platform/ui/Event.h"
#include "views/framework/ViewBase.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace views {

class ctlCycle;

// Built like a view: the host initialises it with an invoke id ending in "$" and it registers with the GUI
// manager, never as a main view. It follows two elements: "~/DataStatus" (data-set picture and, because the
// connection is read at the same moments, the connection panel) and "PHYS/DIAGNOSIS" (diagnosis picture).
// With CyclicRefresh its embedded cycle (4000 ms) runs the host's diagnosis requests followed by its cyclic
// requests in one group; without it the cycle is never initialised and its panels stay hidden.
class ctlStatus : public clsViewBase {
public:
    using TransGrpPtr = std::shared_ptr<platform::runtime::TransGrp>;

    static constexpr std::string_view DataStatusPath = "~/DataStatus";
    static constexpr std::string_view DiagnosisPath = "PHYS/DIAGNOSIS";
    // The status flags of a communication error on an element.
    static constexpr int32_t CommErrorFlags = 0xF0000;

    ctlStatus();
    // The same from a design text and a kind registry of the caller's; `kinds` must outlive the strip.
    ctlStatus(std::string_view designText, const platform::ui::KindRegistry& kinds);
    ~ctlStatus() override;

    static std::vector<platform::ui::PropertySpec> DesignKeys();

    bool CyclicRefresh();
    // Hides or shows the cycle's panels; a running cycle keeps running.
    void CyclicRefresh(bool value);
    // Switch the embedded cycle on and off (only with CyclicRefresh).
    void AddRequests();
    void RemoveRequests();

    // Raised from the embedded cycle's OnAddRequests: diagnosis requests first, then the cyclic ones.
    platform::ui::Event<const TransGrpPtr&> OnAddCycleRequests;
    platform::ui::Event<const TransGrpPtr&> OnAddDiagnoseRequests;
    platform::ui::Event<const TransGrpPtr&> OnRemoveRequests;
    // Declared for the hosts; nothing raises it.
    platform::ui::Event<> Click;

    // The embedded cycle, its status bar and image list (for the hosts and tests).
    ctlCycle& Cycle() const;
    platform::ui::StatusBar& StatusBar() const { return *m_Bar; }
    const platform::ui::ImageList& Images() const { return *m_Images; }

protected:
    void InitControls() override;
    void InitLanguageDependedControls(int32_t languageId) override;
    bool ExitControls() override;
    void ForwardParameterChanged(const platform::runtime::ElementPtr& element) override;
    void ForwardParameterSetChanged() override;

    void UserControl_InitProperties() override;
    void UserControl_ReadProperties(const platform::com::PropertyBag& bag) override;
    void UserControl_WriteProperties(platform::com::PropertyBag& bag) override;
    void UserControl_Resize() override;

private:
    void Wire();
    void InitStatusControls();
    void UpdateStatusPanels();
    void UpdateDiagnosisPanel(const platform::runtime::ElementPtr& element);
    void InitStatusLanguage();
    void ShowCyclePanels();
    void Layout();
    void SetPicture(std::string_view panelKey, std::string_view imageKey);
    std::string KeyText(std::string_view key);
    std::string ConnectionText();
    void CycleAddRequests(const TransGrpPtr& group);
    void CycleRemoveRequests(const TransGrpPtr& group);

    platform::ui::StatusBar* m_Bar = nullptr;
    platform::ui::ImageList* m_Images = nullptr;
    platform::ui::Control* m_CycleExtender = nullptr;
    bool m_CyclicRefresh = true;
};

} // namespace views
