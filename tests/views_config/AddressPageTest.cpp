// The bus address page: the INI switch and the user level behind the lock and the buttons, change and
// cancel of the addresses, and the bus-address reset that brings both addresses to 126.
#include "views/config/ctlAddress.h"

#include "datamodel/DesignParameterCheck.h"
#include "datamodel/FacadeServices.h"
#include "datamodel/clsDataElement.h"
#include "platform/com/ClassRegistry.h"
#include "platform/controls/NavigationControls.h"
#include "platform/controls/ParameterControls.h"
#include "platform/os/TextFile.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/IPrivateChannel.h"
#include "platform/runtime/IPrivateDataElement.h"
#include "platform/runtime/ProfibusChannelParameter.h"
#include "platform/runtime/TransGrp.h"
#include "platform/ui/ControlKinds.h"
#include "platform/ui/EmbeddedDesigns.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/ViewDesign.h"
#include "tests/dtm/DTMMainTestSupport.h"
#include "tests/platform/runtime/OnlineFakes.h"
#include "tests/platform/runtime/ScriptedMessageBoxService.h"
#include "views/config/ConfigPagesB.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace views {
namespace {

namespace runtime = platform::runtime;
namespace ui = platform::ui;
using platform::com::Variant;
using runtime::testing::Answer;

constexpr int32_t vbYes = runtime::vbYes;
const char* const AddressButtons[] = {"cmdChange", "cmdAddrReset", "cmdCancel"};

// The device's memory holds the identity of the instance's device type, so that the connection is accepted.
inline void SeedIdentity(runtime::testing::ScriptedChannel& channel, runtime::Parameters& parameters) {
    const auto at = [&](const char* path) {
        const auto e = std::dynamic_pointer_cast<datamodel::clsDataElement>(parameters.GetElement(path));
        return std::pair<uint8_t, uint8_t>(static_cast<uint8_t>(e->Slot), static_cast<uint8_t>(e->index));
    };
    const auto id =
        std::dynamic_pointer_cast<datamodel::clsDataElement>(parameters.GetElement("PHYS/DEVICE_ID"));
    std::string text = "Tarvo III";
    text.resize(static_cast<std::size_t>(std::max(id->ValueTypeLength, 9)), ' ');
    channel.Memory[at("PHYS/DEVICE_MAN_ID")] = {0x01, 0xD3}; // 467
    channel.Memory[at("PHYS/DEVICE_ID")] = std::vector<uint8_t>(text.begin(), text.end());
}

class RecordingGUI : public runtime::IPrivateGUI {
public:
    void IPrivateGUI_ParameterChanged(const runtime::ElementPtr& element, const std::string&) override {
        Changed.push_back(element->IPrivateDataElement_Name());
    }
    void IPrivateGUI_ParameterSetChanged() override {}
    void IPrivateGUI_LockStateChanged(bool) override {}
    void IPrivateGUI_SetLanguage(int32_t) override {}
    bool IPrivateGUI_ValidateParameters() override { return true; }
    bool IPrivateGUI_CloseGUI() override { return true; }
    std::vector<std::string> Changed;
};

// A configured instance whose installation folder is a copy of the build's with a DTM.ini of the test's
// own; the page is opened as the navigation view's embedded page.
class AddressPageTest : public ::testing::Test, protected dtm::testing::DtmFixtureBase {
protected:
    AddressPageTest() {
        auto& kinds = ui::KindRegistry::Instance();
        auto& classes = platform::com::ClassRegistry::Instance();
        platform::controls::RegisterParameterControls(kinds, classes);
        platform::controls::RegisterNavigationControls(kinds, classes);
        RegisterConfigPagesB(classes, kinds);
        static int counter = 0;
        m_Folder = std::filesystem::temp_directory_path() /
                   ("address_page_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        std::filesystem::create_directories(m_Folder);
        std::filesystem::copy(std::filesystem::path(DTM_TEST_INSTALL_DIR) / "Resources",
                              m_Folder / "Resources", std::filesystem::copy_options::recursive);
        Dtm = Configured();
        Context = Dtm->Context();
        Context->InstallFolder(m_Folder.string());
        Context->MessageBoxService(Messages);
        Context->GUIManager().RegisterGUI("recorder", Recorder, false);
    }
    ~AddressPageTest() override {
        if (Page) {
            Page->IDtmActiveXControl_PrepareToRelease();
            Page->Terminate();
        }
        std::error_code ec;
        std::filesystem::remove_all(m_Folder, ec);
    }

    // The [Advanced] section with the switch line (nullopt: without the key); no file at all for "nofile".
    void WriteIni(const std::optional<std::string>& switchLine) {
        std::string text = "[Advanced]\r\nViewCtrlsOffline=False\r\n";
        if (switchLine) {
            text += *switchLine + "\r\n";
        }
        platform::os::WriteTextFile((m_Folder / "Resources" / "DTM.ini").string(), text);
    }
    void RemoveIni() { std::filesystem::remove(m_Folder / "Resources" / "DTM.ini"); }

    void Open(int32_t userLevel = 2) {
        Context->User().UserLevel = userLevel;
        auto object = platform::com::ClassRegistry::Instance().Create("RX38T906_4_02.ctlAddress");
        Page = std::dynamic_pointer_cast<ctlAddress>(object);
        ASSERT_TRUE(Page);
        ASSERT_TRUE(
            Page->IDtmActiveXControl_Init("7C0B5D10-0000-4000-8000-000000000010.ctlAddress$", "", Dtm));
    }
    ui::CommandButton& Button(const char* name) const { return Page->Get<ui::CommandButton>(name); }
    std::shared_ptr<datamodel::clsDataElement> Element(const std::string& path) const {
        return std::dynamic_pointer_cast<datamodel::clsDataElement>(Context->Parameters().GetElement(path));
    }
    bool Locked(const std::string& path) const { return (Element(path)->StatusFlags() & 1) != 0; }
    void SetAddress(const std::string& path, const Variant& transient, const Variant& persistent) {
        Element(path)->TransientValue = transient;
        Element(path)->PersistentValue = persistent;
    }
    void ProtectFirstChannel() {
        auto channel =
            std::dynamic_pointer_cast<datamodel::IProfibusChannel>(Context->Parameters().Channels().Item(1));
        ASSERT_TRUE(channel);
        channel->ProfibusChannelParameter()->Protected = true;
    }

    std::shared_ptr<dtm::DTMMain> Dtm;
    std::shared_ptr<runtime::DTMContext> Context;
    std::shared_ptr<ctlAddress> Page;
    std::shared_ptr<runtime::testing::ScriptedChannel> Channel =
        std::make_shared<runtime::testing::ScriptedChannel>(Loop);
    std::shared_ptr<runtime::testing::ScriptedMessageBoxService> Messages =
        std::make_shared<runtime::testing::ScriptedMessageBoxService>();
    std::shared_ptr<RecordingGUI> Recorder = std::make_shared<RecordingGUI>();

private:
    std::filesystem::path m_Folder;
};

struct SwitchCase {
    const char* name;
    std::optional<std::string> line; // nullopt: no key; "<nofile>": no DTM.ini
    int32_t userLevel;
    bool unlocked;
    bool buttonsEnabled;
};

class AddressPageSwitchTest : public AddressPageTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(AddressPageSwitchTest, SwitchDecidesTheLockAndLevelTheButtons) {
    const SwitchCase& c = GetParam();
    if (c.line && *c.line == "<nofile>") {
        RemoveIni();
    } else {
        WriteIni(c.line);
    }
    // A protected channel does not keep the addresses locked once the switch allows the setting.
    ProtectFirstChannel();
    Open(c.userLevel);
    EXPECT_EQ(Locked("~/Address"), !c.unlocked);
    EXPECT_EQ(Locked("~/NewAddress"), !c.unlocked);
    for (const char* name : AddressButtons) {
        EXPECT_EQ(Button(name).Enabled(), c.buttonsEnabled) << name;
    }
    // Locking the views reaches the parameter controls only; unlocking gives no button back.
    Page->IPrivateGUI_LockStateChanged(true);
    Page->IPrivateGUI_LockStateChanged(false);
    for (const char* name : AddressButtons) {
        EXPECT_EQ(Button(name).Enabled(), c.buttonsEnabled) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, AddressPageSwitchTest,
    ::testing::Values(SwitchCase{"UpperCase", "EnableAddressSetting=TRUE", 2, true, true},
                      SwitchCase{"LowerCase", "EnableAddressSetting=true", 2, true, true},
                      SwitchCase{"MixedCase", "EnableAddressSetting=TrUe", 3, true, true},
                      SwitchCase{"EnabledForObserver", "EnableAddressSetting=TRUE", 1, true, false},
                      SwitchCase{"False", "EnableAddressSetting=FALSE", 2, false, false},
                      SwitchCase{"Digit", "EnableAddressSetting=1", 2, false, false},
                      SwitchCase{"Empty", "EnableAddressSetting=", 2, false, false},
                      SwitchCase{"NoKey", std::nullopt, 2, false, false},
                      SwitchCase{"NoFile", "<nofile>", 4, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AddressPageTest, ChangeTakesTheNewAddressIntoTheTransientValueOnly) {
    WriteIni("EnableAddressSetting=TRUE");
    Open();
    SetAddress("~/Address", Variant(int16_t{126}), Variant(int16_t{126}));
    SetAddress("~/NewAddress", Variant(int16_t{5}), Variant(int16_t{126}));
    Recorder->Changed.clear();
    Button("cmdChange").UserClick();
    EXPECT_EQ(platform::com::CLng(Element("~/Address")->TransientValue), 5);
    EXPECT_EQ(platform::com::CLng(Element("~/Address")->PersistentValue), 126);
    EXPECT_EQ(std::count(Recorder->Changed.begin(), Recorder->Changed.end(), "~/Address"), 1);
    EXPECT_EQ(std::count(Recorder->Changed.begin(), Recorder->Changed.end(), "~/NewAddress"), 0);
}

struct CancelCase {
    const char* name;
    Variant persistent; // of "~/Address" at the validation
    int32_t restored;
};

class AddressPageCancelTest : public AddressPageTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(AddressPageCancelTest, CancelRestoresTheValuesOfTheLastValidation) {
    const CancelCase& c = GetParam();
    WriteIni("EnableAddressSetting=TRUE");
    Open();
    SetAddress("~/Address", Variant(int16_t{20}), c.persistent);
    SetAddress("~/NewAddress", Variant(int16_t{30}), Variant());
    EXPECT_TRUE(Page->IPrivateGUI_ValidateParameters());
    Element("~/NewAddress")->TransientValue = Variant(int16_t{7});
    Button("cmdChange").UserClick();
    ASSERT_EQ(platform::com::CLng(Element("~/Address")->TransientValue), 7);
    Button("cmdCancel").UserClick();
    EXPECT_EQ(platform::com::CLng(Element("~/Address")->TransientValue), c.restored);
    EXPECT_EQ(platform::com::CLng(Element("~/NewAddress")->TransientValue), 30);
}

INSTANTIATE_TEST_SUITE_P(Remembered, AddressPageCancelTest,
                         ::testing::Values(CancelCase{"StoredValue", Variant(int16_t{40}), 40},
                                           CancelCase{"NothingStored", Variant(), 20}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AddressPageTest, CancelBeforeAnyValidationKeepsTheAddresses) {
    WriteIni("EnableAddressSetting=TRUE");
    Open();
    SetAddress("~/Address", Variant(int16_t{20}), Variant());
    SetAddress("~/NewAddress", Variant(int16_t{30}), Variant());
    Recorder->Changed.clear();
    Button("cmdCancel").UserClick();
    EXPECT_EQ(platform::com::CLng(Element("~/Address")->TransientValue), 20);
    EXPECT_EQ(platform::com::CLng(Element("~/NewAddress")->TransientValue), 30);
    EXPECT_EQ(std::count(Recorder->Changed.begin(), Recorder->Changed.end(), "~/Address"), 0);
    EXPECT_EQ(std::count(Recorder->Changed.begin(), Recorder->Changed.end(), "~/NewAddress"), 0);
}

struct ResetCase {
    const char* name;
    int32_t commandAnswer;
    Answer deviceAnswer;
    bool addressesReset;
};

class AddressPageResetTest : public AddressPageTest, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(AddressPageResetTest, SuccessfulResetBringsBothAddressesTo126) {
    const ResetCase& c = GetParam();
    WriteIni("EnableAddressSetting=TRUE");
    Open();
    SeedIdentity(*Channel, Context->Parameters());
    Context->CommManager().Communication(Channel);
    Context->CommManager().OpenConnection();
    Loop.RunUntilIdle();
    SetAddress("~/Address", Variant(int16_t{20}), Variant(int16_t{20}));
    SetAddress("~/NewAddress", Variant(int16_t{30}), Variant(int16_t{30}));
    Page->IPrivateGUI_ValidateParameters();
    Messages->QueueAnswer(c.commandAnswer);
    Channel->Script.push_back({c.deviceAnswer, {0x80, 0xB6, 0x00}});
    Button("cmdAddrReset").UserClick();
    // One question only: the command's own confirmation.
    ASSERT_EQ(Messages->Boxes.size(), 1u);
    EXPECT_EQ(Messages->Boxes[0].buttons, 292);
    EXPECT_EQ(platform::com::CLng(Element("PHYS/FACTORY_RESET")->TransientValue), 2712);
    Loop.RunUntilIdle();

    const int32_t address = c.addressesReset ? 126 : 20;
    const int32_t newAddress = c.addressesReset ? 126 : 30;
    EXPECT_EQ(platform::com::CLng(Element("~/Address")->TransientValue), address);
    EXPECT_EQ(platform::com::CLng(Element("~/Address")->PersistentValue), address);
    EXPECT_EQ(platform::com::CLng(Element("~/NewAddress")->TransientValue), newAddress);
    EXPECT_EQ(platform::com::CLng(Element("~/NewAddress")->PersistentValue), newAddress);
    if (c.addressesReset) {
        EXPECT_EQ(platform::com::CLng(Element("~/Address")->DeviceValue), 126);
        EXPECT_EQ(platform::com::CLng(Element("~/NewAddress")->DeviceValue), 126);
    }
    // Cancel goes back to what the page remembers: 126 after a successful reset.
    Element("~/Address")->TransientValue = Variant(int16_t{9});
    Element("~/NewAddress")->TransientValue = Variant(int16_t{9});
    Button("cmdCancel").UserClick();
    EXPECT_EQ(platform::com::CLng(Element("~/Address")->TransientValue), address);
    EXPECT_EQ(platform::com::CLng(Element("~/NewAddress")->TransientValue), newAddress);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, AddressPageResetTest,
                         ::testing::Values(ResetCase{"Succeeds", vbYes, Answer::Normal, true},
                                           ResetCase{"Refused", runtime::vbNo, Answer::Normal, false},
                                           ResetCase{"Rejected", vbYes, Answer::DeviceError, false},
                                           ResetCase{"NoBus", vbYes, Answer::CommunicationError, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AddressPageTest, ResetWithoutChannelReportsTheWriteError) {
    WriteIni("EnableAddressSetting=TRUE");
    Open();
    Messages->QueueAnswer(vbYes);
    Button("cmdAddrReset").UserClick();
    ASSERT_EQ(Messages->Boxes.size(), 2u);
    EXPECT_EQ(Messages->Boxes[1].prompt, "The command could not be sent to the device.");
    EXPECT_EQ(Page->TransactionGroup()->Busy(), 0);
}

TEST_F(AddressPageTest, DesignTagsNameElementsOfTheModel) {
    const auto design = ui::EmbeddedDesign("ctlAddress");
    ASSERT_TRUE(design);
    ui::KindRegistry kinds = ui::KindRegistry::WithBuiltins();
    platform::com::ClassRegistry classes;
    platform::controls::RegisterParameterControls(kinds, classes);
    platform::controls::RegisterNavigationControls(kinds, classes);
    const auto issues = ui::LintDesignText(std::string(*design), kinds,
                                           datamodel::ParameterTagCheck(Context->Parameters(), {{}}));
    EXPECT_TRUE(issues.empty()) << ui::FormatIssues(issues);
}

} // namespace
} // namespace views
