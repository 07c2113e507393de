// clsMethodView: the frame of the device-method views (state display, icon animation, running flag, closing).
#pragma once

#include "methods/IDDMethod.h"
#include "platform/runtime/RuntimeFwd.h"
#include "platform/ui/Colors.h"
#include "views/framework/ViewBase.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace methods {

// The dictionary keys and the frame control that differ between the method views.
struct MethodFrameSettings {
    std::string_view FrameName;       // the frame that encloses the method
    std::string_view FrameCaptionKey; // its caption
    std::string_view FrameToolTipKey; // its tool tip; empty: not set
};

// What the method views share: OK and Cancel drive a state machine of the derived view (EnterState), the
// state is shown by its text, colour, progress, buttons and an animated communication icon, and at most one
// method of a DTM instance runs at a time (DTMState.IsMethodRunning). A view in a state other than 0 refuses
// to close; destroyed while busy it gives the running flag back. The design holds "ctlHeadline", the frame,
// "txt_window" (text box or label), "PictureBox", "IconTimer", "ProgBar", "lblProgBar", "cmdOk",
// "cmdCancel", "HelpButton" and "ctlParamSite1".
class clsMethodView : public views::clsViewBase, public IDDMethod {
public:
    clsMethodView(std::string className, MethodFrameSettings settings);
    // From a design text and the caller's kind registry (tests); `kinds` must outlive the view.
    clsMethodView(std::string className, MethodFrameSettings settings, std::string_view designText,
                  const platform::ui::KindRegistry& kinds);
    ~clsMethodView() override;

    // The base Init, then state 0 entered. A failure of that entry undoes the Init and answers false.
    bool IDtmActiveXControl_Init(const std::string& invokeId, const std::string& functionCall,
                                 const std::shared_ptr<platform::fdt::IDtm>& dtm) override;

    // ---- IDDMethod ------------------------------------------------------------------------------------
    using IDDMethod::IDDMethod_MethodState;
    bool IDDMethod_IsMethodRunning() const override { return m_MethodState >= 1; }
    // Trace, the entry actions of the derived view, then the state they answer is stored.
    void IDDMethod_ChangeState(int16_t newState) override;
    // Refused with "unable_to_start_method" (flags 48) while the instance's flag is set.
    bool IDDMethod_SetRunningFlag() override;
    // Clears the instance's flag when this view's own state is above 0.
    void IDDMethod_ResetRunningFlag() override;

    // ---- user events ----------------------------------------------------------------------------------
    void cmdOk_Click();
    void cmdCancel_Click();
    void HelpButton_Click();
    // One step of the icon animation: Comm1 .. Comm4, then Comm1 again.
    void IconTimer_Timer();

protected:
    // The entry actions of newState; answers the state to store (0 when a claiming entry was refused).
    // A state outside the view's table does nothing and answers newState.
    virtual int16_t EnterState(int16_t newState) = 0;
    // The transitions of OK and Cancel in the current state.
    virtual void OnOk() = 0;
    virtual void OnCancel() = 0;

    // The two recurring entries. The idle entry shows the idle text in black with progress 0 and
    // "Comm0.ico", Cancel off, and stops the timer. The claiming entry claims the running flag and, when
    // that succeeds, starts the icon animation; it answers whether the claim succeeded.
    void IdleEntry(std::string_view textKey);
    bool ClaimingEntry();
    // One state's display: OK enabled, Cancel as given, progress, text.
    void ShowState(bool cancelEnabled, float progress, const std::string& text);
    void TextColor(platform::ui::OleColor color);
    // The dictionary text of a key, as the dictionary returns it ("" when it has none).
    std::string DictText(std::string_view key) const;
    // The message box of the views: the key's text, no title.
    void ShowMessage(std::string_view key, int32_t flags) const;
    std::shared_ptr<platform::runtime::DTMContext> Context() const;

    void InitControls() override;
    void InitLanguageDependedControls(int32_t languageId) override;
    bool ExitControls() override;
    void ForwardParameterChanged(const platform::runtime::ElementPtr& element) override;
    void UserControl_Terminate() override;

private:
    void ConnectEvents();
    void ShowIcon(int32_t number);
    void RunningFlag(bool value) const;
    bool RunningFlag() const;

    MethodFrameSettings m_Settings;
    int32_t m_IconStep = 0;
};

} // namespace methods
