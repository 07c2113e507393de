// ctlReadWrite: the Read and Write buttons that run one read or write of the hosting view's parameters.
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
#include <string>
#include <vector>

namespace views {

enum startReadMode : int16_t { srmRead = 0, srmReadIfConnected = 1, srmDoNotRead = 2 };

// Like the cyclic-refresh control it owns one group and does not know the parameters: a read raises
// OnAddReadRequests, a write OnAddWriteRequests, the host fills the group and the control starts it
// once. With AutoDownloadNeeded a write starts the runtime's download of every element flagged for
// writing instead. The control does not wait for its runs; a failed start reaches the user only
// through a message. Before Init every button and method does nothing. The control must be owned by
// a shared_ptr (it hands itself to the runtime as the completion sink).
class ctlReadWrite : public platform::ui::UserControl,
                     public platform::runtime::IPrivateProcess,
                     public IViewHelperControl {
public:
    using TransGrpPtr = std::shared_ptr<platform::runtime::TransGrp>;

    static constexpr int32_t DefaultReadWriteOption = 3;
    // The status flag of the elements that an automatic download writes.
    static constexpr int32_t DownloadStatusMask = 0x20;

    ctlReadWrite();
    ~ctlReadWrite() override;

    static std::vector<platform::ui::PropertySpec> DesignKeys();

    // The control's own colour; the buttons keep theirs.
    platform::ui::OleColor BackColor() const { return UserControl::BackColor(); }
    void BackColor(platform::ui::OleColor color);
    bool AutoDownloadNeeded() const { return m_AutoDownloadNeeded; }
    void AutoDownloadNeeded(bool value) { m_AutoDownloadNeeded = value; }
    // 0 hides both buttons, any other value shows both.
    int32_t ReadWriteOption() const { return m_ReadWriteOption; }
    void ReadWriteOption(int32_t option);

    // Keeps the context and makes a new group; srmRead reads at once, srmReadIfConnected only when the
    // instance has a communication channel.
    void Init(const std::shared_ptr<platform::runtime::DTMContext>& context, int16_t readMode);
    void SetLanguage(int32_t languageId);
    // Both answer False in every case.
    bool ReadParameter();
    bool WriteParameter();
    // Write also needs a user level above the lowest.
    void EnableControls(bool bEnable);
    void Clear();

    platform::ui::Event<const TransGrpPtr&> OnAddReadRequests;
    platform::ui::Event<const TransGrpPtr&> OnAddWriteRequests;

    const TransGrpPtr& TransGroup() const { return m_TransGrp; }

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

private:
    void DoReadWrite(bool bWrite);
    void Layout();
    void ShowMessage(const char* key);
    std::shared_ptr<platform::runtime::IPrivateProcess> Self();

    // Children of the design, owned by the Controls collection.
    platform::ui::CommandButton* m_Read = nullptr;
    platform::ui::CommandButton* m_Write = nullptr;
    std::shared_ptr<platform::runtime::DTMContext> m_Context;
    TransGrpPtr m_TransGrp;
    float m_ButtonWidthRatio = 0;
    bool m_AutoDownloadNeeded = false;
    int32_t m_ReadWriteOption = DefaultReadWriteOption;
};

} // namespace views
