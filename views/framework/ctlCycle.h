// ctlCycle: the cyclic-refresh control, a check box that re-runs the hosting view's transaction group at an
// interval.
#pragma once

#include "platform/runtime/IPrivateProcess.h"
#include "platform/runtime/TransGrp.h"
#include "platform/ui/ControlKinds.h"
#include "platform/ui/Event.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/UserControl.h"
#include "views/framework/ViewInterfaces.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace views {

enum startCycleMode : int16_t { scmStart = 0, scmStartIfConnected = 1, scmDoNotStart = 2 };

// While the box is checked the control owns a running cycle of its one group. The control does not
// know what it reads: switching on raises OnAddRequests and the host fills the group, which every cycle
// then runs again. The next run begins at the later of the timer tick and the completion of the run
// before, so the period is the longer of Interval and the run time. Before Init (no context, no group)
// every operation does nothing. The control must be owned by a shared_ptr (it hands itself to the group
// as the completion sink, held weakly there).
class ctlCycle : public platform::ui::UserControl,
                 public platform::runtime::IPrivateProcess,
                 public IViewHelperControl {
public:
    using TransGrpPtr = std::shared_ptr<platform::runtime::TransGrp>;

    static constexpr int32_t DefaultInterval = 5000;
    // The status flag cleared on the group's elements whenever the cycle is switched on or off.
    static constexpr int32_t CycleStatusFlag = 0x20;

    ctlCycle();
    ~ctlCycle() override;

    // The design keys a hosting design may store for the control.
    static std::vector<platform::ui::PropertySpec> DesignKeys();

    // Control and check box take the colour together.
    platform::ui::OleColor BackColor() const { return UserControl::BackColor(); }
    void BackColor(platform::ui::OleColor color);
    // The timer's interval in ms; 0 to 65535 (the timer raises 380 outside).
    int32_t Interval() const;
    void Interval(int32_t ms);
    bool AutomateDynamicIcons() const { return m_AutomateDynamicIcons; }
    void AutomateDynamicIcons(bool value);

    // Keeps the context and makes a new group for it; scmStart checks the box at once,
    // scmStartIfConnected only when the instance has a communication channel.
    void Init(const std::shared_ptr<platform::runtime::DTMContext>& context, int16_t cycleMode);
    // The check box's caption from the dictionary; the language id is not used.
    void SetLanguage(int32_t languageId);
    // 1 switches the cycle on, 0 or 2 (grayed) off; a value the box cannot hold counts as 0.
    void SetCyclicRefresh(int32_t newCyclicRefresh);
    void EnableControls(bool bEnable);
    // Lets the host add its requests once more into the running group.
    void ChangeRequests();
    // Switches the cycle off and ends the group in the runtime; a later Init makes a new group.
    void Clear();

    // The host adds its requests into the group passed.
    platform::ui::Event<const TransGrpPtr&> OnAddRequests;
    platform::ui::Event<const TransGrpPtr&> OnRemoveRequests;
    // The box's new value (1 when a cycle started, 0 or 2 when switched off).
    platform::ui::Event<int16_t> OnCycleClick;

    // ---- state, for the hosts and tests ------------------------------------------------------------
    const TransGrpPtr& TransGroup() const { return m_TransGrp; }
    bool CycleBusy() const { return m_CycleBusy; }
    bool TimerEnabled() const;
    int16_t CyclicRefresh() const;

    // ---- IPrivateProcess ---------------------------------------------------------------------------
    // ---- IViewHelperControl (what the view base calls) ---------------------------------------------
    void IViewHelperControl_Init(const std::shared_ptr<platform::runtime::DTMContext>& context,
                                 int32_t mode) override;
    void IViewHelperControl_SetLanguage(int32_t languageId) override { SetLanguage(languageId); }
    void IViewHelperControl_EnableControls(bool enable) override { EnableControls(enable); }
    void IViewHelperControl_Clear() override { Clear(); }

    void IPrivateProcess_OnProcessProgress(const std::string& invokeId,
                                           const platform::com::Variant& progress) override;
    void IPrivateProcess_OnProcessFinished(const std::string& invokeId,
                                           const platform::com::Variant& result) override;

protected:
    void UserControl_InitProperties() override;
    void UserControl_ReadProperties(const platform::com::PropertyBag& bag) override;
    void UserControl_WriteProperties(platform::com::PropertyBag& bag) override;
    void UserControl_Resize() override;
    void UserControl_Terminate() override;

private:
    void CheckBoxChanged();
    void TimerTick();
    bool StartCycle();
    void StopCycle();
    void MarkDynamicParameters(bool bAdd);
    void ClearCycleStatusFlags();
    // The group's elements with every record node replaced by its members.
    std::vector<platform::runtime::ElementPtr>
    ExpandRecords(const std::vector<platform::runtime::ElementPtr>& elements) const;
    void ShowMessage(const char* key);

    // Children of the design, owned by the Controls collection.
    platform::ui::CheckBox* m_Check = nullptr;
    platform::ui::Timer* m_Timer = nullptr;
    std::shared_ptr<platform::runtime::DTMContext> m_Context;
    TransGrpPtr m_TransGrp;
    bool m_CycleBusy = false;
    // The elements whose dynamic marks this control set, until it takes them back.
    std::optional<std::vector<platform::runtime::ElementPtr>> m_DynamicRequests;
    bool m_AutomateDynamicIcons = false;
};

} // namespace views
