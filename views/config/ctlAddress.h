// ctlAddress: the bus address page (the address the instance keeps for its device, change, restore, reset).
#pragma once

#include "platform/com/ClassRegistry.h"
#include "platform/com/Variant.h"
#include "platform/runtime/IPrivateProcess.h"
#include "platform/runtime/RuntimeFwd.h"
#include "platform/ui/ControlKinds.h"
#include "platform/ui/UserControl.h"
#include "views/framework/ViewBase.h"
#include "views/framework/ViewSearch.h"

#include <memory>
#include <string>

namespace views {

// Shows "~/Address" (the address in use) and "~/NewAddress" (the one the user prepares). cmdChange takes
// the new address over into the instance, cmdCancel restores the values remembered at the last validation,
// cmdAddrReset sends the device the profile command that resets its bus address to 126, after which both
// addresses become 126. Changing the address is possible only when DTM.ini [Advanced]
// "EnableAddressSetting" is the word TRUE (any case); the buttons also need a user of level 2 or more.
class ctlAddress : public clsViewBase, public NavigationSearch, public platform::runtime::IPrivateProcess {
public:
    static constexpr const char* ClassNameText = "ctlAddress";
    static constexpr int16_t AddressResetCode = 2712;

    ctlAddress();

    // ---- IPrivateProcess -------------------------------------------------------------------------------
    void IPrivateProcess_OnProcessProgress(const std::string& invokeId,
                                           const platform::com::Variant& progress) override;
    // After a successful address reset by the page's group both addresses become 126 in their transient,
    // device and persistent values, and 126 is what Cancel restores.
    void IPrivateProcess_OnProcessFinished(const std::string& invokeId,
                                           const platform::com::Variant& result) override;

    // The values Cancel restores (Empty until the first validation or address reset).
    const platform::com::Variant& SavedAddress() const { return m_SavedAddress; }
    const platform::com::Variant& SavedNewAddress() const { return m_SavedNewAddress; }
    const std::shared_ptr<platform::runtime::TransGrp>& TransactionGroup() const { return m_TransGrp; }

protected:
    void InitControls() override;
    bool ExitControls() override;
    void ForwardValidateParameters() override;

    const platform::ui::ControlCollection& NavigationControls() const override { return Controls(); }
    std::string NavigationKeyPrefix() const override { return std::string(ClassNameText) + "_"; }
    std::shared_ptr<platform::runtime::DTMContext> NavigationContext() const override {
        return GetDTMContext();
    }

private:
    void UpdateAddressLock();
    void ApplyAddressSettingIni();
    void cmdChange_Click();
    void cmdCancel_Click();
    void cmdAddrReset_Click();
    std::shared_ptr<platform::runtime::DTMContext> RequiredContext() const;

    std::shared_ptr<platform::runtime::TransGrp> m_TransGrp;
    platform::com::Variant m_SavedAddress;
    platform::com::Variant m_SavedNewAddress;
};

// Registers the class "RX38T906_4_02.ctlAddress" and its control kind.
void RegisterAddressView(platform::com::ClassRegistry& classes, platform::ui::KindRegistry& kinds);

} // namespace views
