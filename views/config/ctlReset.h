// ctlReset: the device command page (factory reset, warm start, bus-address reset, totalizer commands).
#pragma once

#include "platform/com/ClassRegistry.h"
#include "platform/com/Variant.h"
#include "platform/runtime/IPrivateProcess.h"
#include "platform/runtime/RuntimeFwd.h"
#include "platform/ui/ControlKinds.h"
#include "platform/ui/UserControl.h"
#include "views/framework/ViewBase.h"
#include "views/framework/ViewInterfaces.h"
#include "views/framework/ViewSearch.h"

#include <cstdint>
#include <memory>
#include <string>

namespace views {

// The page that sends the device its commands as DPV1 writes through its one transaction group: the three
// codes of "PHYS/FACTORY_RESET" and the three of "SET_TOT" of totalizer blocks 2 and 3. Every command is
// confirmed by the user first; the read-back of the diagnosis and preset values reaches the parameter
// controls through the ordinary change notifications. The buttons are enabled only for users of level 2
// or more, and only while the views are unlocked.
class ctlReset : public clsViewBase,
                 public NavigationSearch,
                 public IPrivateGUIReadWriteSaveLoad,
                 public platform::runtime::IPrivateProcess {
public:
    static constexpr const char* ClassNameText = "ctlReset";

    // The command codes of the PROFIBUS PA profile 3.0.
    static constexpr int16_t FactoryResetCode = 1;
    static constexpr int16_t WarmStartCode = 2506;
    static constexpr int16_t AddressResetCode = 2712;
    static constexpr int16_t TotalizeCode = 0;
    static constexpr int16_t ResetTotalizerCode = 1;
    static constexpr int16_t PresetTotalizerCode = 2;

    ctlReset();

    // ---- IPrivateGUIReadWriteSaveLoad ------------------------------------------------------------------
    int32_t IPrivateGUIReadWriteSaveLoad_ReadWriteSaveLoadOption() override { return 1; }
    // Starts an upload of the page's five parameters; answers False in every case.
    bool IPrivateGUIReadWriteSaveLoad_ReadParameter() override;
    bool IPrivateGUIReadWriteSaveLoad_WriteParameter() override { return false; }

    // ---- IPrivateProcess -------------------------------------------------------------------------------
    void IPrivateProcess_OnProcessProgress(const std::string& invokeId,
                                           const platform::com::Variant& progress) override;
    // The completion of the page's group: after a successful bus-address reset that the user wanted the
    // instance to follow, "~/Address" and "~/NewAddress" become 126.
    void IPrivateProcess_OnProcessFinished(const std::string& invokeId,
                                           const platform::com::Variant& result) override;

    // The page's group (null before InitControls); for the tests and the hosts that watch it.
    const std::shared_ptr<platform::runtime::TransGrp>& TransactionGroup() const { return m_TransGrp; }
    // Whether the instance's addresses follow the next successful bus-address reset.
    bool ResetAddrInDTM() const { return m_ResetAddrInDTM; }

protected:
    void InitControls() override;
    bool ExitControls() override;
    void EnableControls(bool bEnable) override;

    const platform::ui::ControlCollection& NavigationControls() const override { return Controls(); }
    std::string NavigationKeyPrefix() const override { return std::string(ClassNameText) + "_"; }
    std::shared_ptr<platform::runtime::DTMContext> NavigationContext() const override {
        return GetDTMContext();
    }

private:
    void cmdFactoryReset_Click();
    void cmdWarmStart_Click();
    void cmdAddrReset_Click();
    void cmdStartTOT_Click(int16_t index);
    void cmdPresetTOT_Click(int16_t index);
    void cmdResetTOT_Click(int16_t index);
    void SetTotalizerCommand(std::string_view step, int16_t index, int16_t code);
    // Confirms and runs the SET_TOT command that a totalizer button has put into block blockNumber.
    void ResetTotalizer(int16_t blockNumber);
    // Sets the command code and runs it through the shared confirmation; answers whether a run started.
    bool RunFactoryResetCommand(int16_t code);

    std::shared_ptr<platform::runtime::DTMContext> RequiredContext() const;
    std::shared_ptr<platform::runtime::IPrivateProcess> Self();

    std::shared_ptr<platform::runtime::TransGrp> m_TransGrp;
    bool m_ResetAddrInDTM = false;
};

// Registers the class "RX38T906_4_02.ctlReset" and its control kind.
void RegisterResetView(platform::com::ClassRegistry& classes, platform::ui::KindRegistry& kinds);

} // namespace views
