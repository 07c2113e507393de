// The device command page: who may start commands, what each button writes and reads back, the question
// whether the instance's address follows a bus-address reset, and the upload of the page's parameters.
#include "views/config/ctlReset.h"

#include "datamodel/DesignParameterCheck.h"
#include "datamodel/clsDataElement.h"
#include "platform/com/ClassRegistry.h"
#include "platform/controls/NavigationControls.h"
#include "platform/controls/ParameterControls.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/IPrivateDataElement.h"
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
#include <memory>
#include <string>
#include <vector>

namespace views {
namespace {

namespace runtime = platform::runtime;
namespace ui = platform::ui;
using platform::com::Variant;
using runtime::testing::Answer;

constexpr int32_t vbYes = runtime::vbYes;
constexpr int32_t vbNo = runtime::vbNo;

// The nine command buttons, as (name, index); index -1 for a single button.
const std::vector<std::pair<std::string, int16_t>> CommandButtons = {
    {"cmdFactoryReset", -1}, {"cmdWarmStart", -1}, {"cmdAddrReset", -1},
    {"cmdStartTOT", 0},      {"cmdPresetTOT", 0},  {"cmdResetTOT", 0},
    {"cmdStartTOT", 1},      {"cmdPresetTOT", 1},  {"cmdResetTOT", 1}};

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

// Counts the change notifications that reach the views.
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

// A configured instance with the page opened as the navigation view's embedded page, a scripted device
// behind the communication manager and scripted message boxes.
class ResetPageTest : public ::testing::Test, protected dtm::testing::DtmFixtureBase {
protected:
    ResetPageTest() {
        auto& kinds = ui::KindRegistry::Instance();
        auto& classes = platform::com::ClassRegistry::Instance();
        platform::controls::RegisterParameterControls(kinds, classes);
        platform::controls::RegisterNavigationControls(kinds, classes);
        RegisterConfigPagesB(classes, kinds);
        Dtm = Configured();
        Context = Dtm->Context();
        Context->MessageBoxService(Messages);
        Context->GUIManager().RegisterGUI("recorder", Recorder, false);
    }
    ~ResetPageTest() override {
        if (Page) {
            Page->IDtmActiveXControl_PrepareToRelease();
            Page->Terminate();
        }
    }

    void Open(int32_t userLevel = 2, bool locked = false) {
        Context->User().UserLevel = userLevel;
        Context->GUIManager().IsLocked(locked);
        auto object = platform::com::ClassRegistry::Instance().Create("RX38T906_4_02.ctlReset");
        Page = std::dynamic_pointer_cast<ctlReset>(object);
        ASSERT_TRUE(Page);
        ASSERT_TRUE(Page->IDtmActiveXControl_Init("7C0B5D10-0000-4000-8000-000000000022.ctlReset$", "", Dtm));
    }
    void Connect() {
        SeedIdentity(*Channel, Context->Parameters());
        Context->CommManager().Communication(Channel);
        // Connected before the first command, so that the commands start at once.
        Context->CommManager().OpenConnection();
        Loop.RunUntilIdle();
    }

    ui::CommandButton& Button(const std::string& name, int16_t index = -1) const {
        return index < 0 ? Page->Get<ui::CommandButton>(name) : Page->Get<ui::CommandButton>(name, index);
    }
    std::shared_ptr<datamodel::clsDataElement> Element(const std::string& path) const {
        return std::dynamic_pointer_cast<datamodel::clsDataElement>(Context->Parameters().GetElement(path));
    }
    std::string Request(const char* kind, const std::string& path) const {
        const auto e = Element(path);
        return std::string(kind) + ":" + std::to_string(e->Slot) + "/" + std::to_string(e->index);
    }
    // The transaction requests the device saw, without the connection and its identity reads.
    std::vector<std::string> Transactions() const {
        std::vector<std::string> result;
        const std::string identity[] = {Request("read", "PHYS/DEVICE_MAN_ID"),
                                        Request("read", "PHYS/DEVICE_ID")};
        for (const std::string& kind : Channel->Kinds()) {
            if ((kind.starts_with("read") || kind.starts_with("write")) &&
                std::find(std::begin(identity), std::end(identity), kind) == std::end(identity)) {
                result.push_back(kind);
            }
        }
        return result;
    }
    void SetAddresses(int16_t value) {
        for (const char* path : {"~/Address", "~/NewAddress"}) {
            auto e = Element(path);
            e->TransientValue = Variant(value);
            e->DeviceValue = Variant(value);
            e->PersistentValue = Variant(value);
        }
    }
    void ExpectAddresses(int16_t value) const {
        for (const char* path : {"~/Address", "~/NewAddress"}) {
            SCOPED_TRACE(path);
            const auto e = Element(path);
            EXPECT_EQ(platform::com::CLng(e->TransientValue), value);
            EXPECT_EQ(platform::com::CLng(e->DeviceValue), value);
            EXPECT_EQ(platform::com::CLng(e->PersistentValue), value);
        }
    }
    int Notified(const std::string& path) const {
        return static_cast<int>(std::count(Recorder->Changed.begin(), Recorder->Changed.end(), path));
    }

    std::shared_ptr<dtm::DTMMain> Dtm;
    std::shared_ptr<runtime::DTMContext> Context;
    std::shared_ptr<ctlReset> Page;
    std::shared_ptr<runtime::testing::ScriptedChannel> Channel =
        std::make_shared<runtime::testing::ScriptedChannel>(Loop);
    std::shared_ptr<runtime::testing::ScriptedMessageBoxService> Messages =
        std::make_shared<runtime::testing::ScriptedMessageBoxService>();
    std::shared_ptr<RecordingGUI> Recorder = std::make_shared<RecordingGUI>();
};

struct EnableCase {
    const char* name;
    int32_t userLevel;
    bool lockedAtOpen;
    bool enabledAtOpen;
    bool enabledAfterUnlock;
};

class ResetPageEnableTest : public ResetPageTest, public ::testing::WithParamInterface<EnableCase> {};

TEST_P(ResetPageEnableTest, ButtonsNeedLevelTwoAndAnUnlockedView) {
    const EnableCase& c = GetParam();
    Open(c.userLevel, c.lockedAtOpen);
    for (const auto& [name, index] : CommandButtons) {
        SCOPED_TRACE(name + " " + std::to_string(index));
        EXPECT_EQ(Button(name, index).Enabled(), c.enabledAtOpen);
    }
    Context->GUIManager().IsLocked(false);
    Page->IPrivateGUI_LockStateChanged(false);
    for (const auto& [name, index] : CommandButtons) {
        EXPECT_EQ(Button(name, index).Enabled(), c.enabledAfterUnlock) << name << " " << index;
    }
    Page->IPrivateGUI_LockStateChanged(true);
    for (const auto& [name, index] : CommandButtons) {
        EXPECT_FALSE(Button(name, index).Enabled()) << name << " " << index;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, ResetPageEnableTest,
                         ::testing::Values(EnableCase{"ObserverUnlocked", 1, false, false, false},
                                           EnableCase{"ObserverLocked", 1, true, false, false},
                                           EnableCase{"OperatorUnlocked", 2, false, true, true},
                                           EnableCase{"OperatorLocked", 2, true, false, true},
                                           EnableCase{"PlanningEngineer", 4, false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CommandCase {
    const char* name;
    const char* button;
    int16_t index;
    const char* written;
    int16_t code;
    const char* commandText; // the value-list text the confirmation names
    std::vector<const char*> readBack;
};

class ResetPageCommandTest : public ResetPageTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(ResetPageCommandTest, WritesTheCodeAndReadsBackInOneGroup) {
    const CommandCase& c = GetParam();
    Open();
    Connect();
    if (std::string(c.button) == "cmdAddrReset") {
        Messages->QueueAnswer(vbNo); // the instance's address stays
    }
    Messages->QueueAnswer(vbYes);
    Button(c.button, c.index).UserClick();
    EXPECT_EQ(Element(c.written)->TransientValue.Type(), platform::com::VarType::Integer);
    EXPECT_EQ(platform::com::CLng(Element(c.written)->TransientValue), c.code);
    ASSERT_FALSE(Messages->Boxes.empty());
    EXPECT_EQ(Messages->Boxes.back().buttons, 292);
    EXPECT_EQ(Messages->Boxes.back().prompt,
              std::string("Do you really want to execute '") + c.commandText + "'?");
    Loop.RunUntilIdle();

    // The model reads every command element back right after its write.
    std::vector<std::string> expected = {Request("write", c.written), Request("read", c.written)};
    for (const char* path : c.readBack) {
        expected.push_back(Request("read", path));
    }
    EXPECT_EQ(Transactions(), expected);
    std::vector<std::string> processed;
    for (const auto& e : Context->CommManager().GetProcessedElements(Page->TransactionGroup()->InvokeId())) {
        processed.push_back(e->IPrivateDataElement_Name());
    }
    std::vector<std::string> expectedProcessed = {c.written};
    expectedProcessed.insert(expectedProcessed.end(), c.readBack.begin(), c.readBack.end());
    EXPECT_EQ(processed, expectedProcessed);
    EXPECT_EQ(Page->TransactionGroup()->Busy(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, ResetPageCommandTest,
    ::testing::Values(
        CommandCase{"FactoryReset",
                    "cmdFactoryReset",
                    -1,
                    "PHYS/FACTORY_RESET",
                    1,
                    "Restart with default values",
                    {"PHYS/DIAGNOSIS", "PHYS/DIAGNOSIS_EXTENSION"}},
        CommandCase{"WarmStart",
                    "cmdWarmStart",
                    -1,
                    "PHYS/FACTORY_RESET",
                    2506,
                    "Warm start",
                    {"PHYS/DIAGNOSIS", "PHYS/DIAGNOSIS_EXTENSION"}},
        CommandCase{"AddressReset",
                    "cmdAddrReset",
                    -1,
                    "PHYS/FACTORY_RESET",
                    2712,
                    "Reset bus address",
                    {"PHYS/DIAGNOSIS", "PHYS/DIAGNOSIS_EXTENSION"}},
        CommandCase{
            "StartTot2", "cmdStartTOT", 0, "FUNC/2/TOT/SET_TOT", 0, "Totalize", {"FUNC/2/TOT/PRESET_TOT"}},
        CommandCase{
            "ResetTot2", "cmdResetTOT", 0, "FUNC/2/TOT/SET_TOT", 1, "Reset", {"FUNC/2/TOT/PRESET_TOT"}},
        CommandCase{
            "PresetTot2", "cmdPresetTOT", 0, "FUNC/2/TOT/SET_TOT", 2, "Preset", {"FUNC/2/TOT/PRESET_TOT"}},
        CommandCase{
            "StartTot3", "cmdStartTOT", 1, "FUNC/3/TOT/SET_TOT", 0, "Totalize", {"FUNC/3/TOT/PRESET_TOT"}},
        CommandCase{
            "PresetTot3", "cmdPresetTOT", 1, "FUNC/3/TOT/SET_TOT", 2, "Preset", {"FUNC/3/TOT/PRESET_TOT"}},
        CommandCase{
            "ResetTot3", "cmdResetTOT", 1, "FUNC/3/TOT/SET_TOT", 1, "Reset", {"FUNC/3/TOT/PRESET_TOT"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResetPageTest, RefusedOrBusyCommandSendsNothing) {
    Open();
    Connect();
    // Refused: the default answer of the 292 box is No.
    Button("cmdWarmStart").UserClick();
    Button("cmdPresetTOT", 1).UserClick();
    Loop.RunUntilIdle();
    EXPECT_TRUE(Transactions().empty());
    EXPECT_EQ(Messages->Boxes.size(), 2u);

    // Busy: the second command, confirmed too, ends at the group's busy test.
    Messages->QueueAnswer(vbYes);
    Messages->QueueAnswer(vbYes);
    Button("cmdFactoryReset").UserClick();
    Button("cmdResetTOT", 0).UserClick();
    Loop.RunUntilIdle();
    EXPECT_EQ(Transactions(), (std::vector<std::string>{Request("write", "PHYS/FACTORY_RESET"),
                                                        Request("read", "PHYS/FACTORY_RESET"),
                                                        Request("read", "PHYS/DIAGNOSIS"),
                                                        Request("read", "PHYS/DIAGNOSIS_EXTENSION")}));
}

TEST_F(ResetPageTest, CommandWithoutChannelReportsTheWriteError) {
    Open();
    for (const auto& [name, index] : CommandButtons) {
        SCOPED_TRACE(name + " " + std::to_string(index));
        Messages->Boxes.clear();
        if (name == "cmdAddrReset") {
            Messages->QueueAnswer(vbNo);
        }
        Messages->QueueAnswer(vbYes);
        Button(name, index).UserClick();
        ASSERT_FALSE(Messages->Boxes.empty());
        EXPECT_EQ(Messages->Boxes.back().prompt, "The command could not be sent to the device.");
        EXPECT_EQ(Messages->Boxes.back().buttons, 0);
        EXPECT_EQ(Page->TransactionGroup()->Busy(), 0);
    }
}

struct AddressCase {
    const char* name;
    int32_t followAnswer;  // to "MsgStrResetAddrInDTM"
    int32_t commandAnswer; // to "acknowledge_execute_action"
    Answer deviceAnswer;   // to the write
    bool addressesReset;
};

class ResetPageAddressTest : public ResetPageTest, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(ResetPageAddressTest, InstanceAddressFollowsOnlyAnAgreedSuccessfulReset) {
    const AddressCase& c = GetParam();
    Open();
    Connect();
    SetAddresses(17);
    Messages->QueueAnswer(c.followAnswer);
    Messages->QueueAnswer(c.commandAnswer);
    Channel->Script.push_back({c.deviceAnswer, {0x80, 0xB6, 0x00}});
    Button("cmdAddrReset").UserClick();
    ASSERT_GE(Messages->Boxes.size(), 2u);
    EXPECT_EQ(Messages->Boxes[0].prompt,
              "Should the DTM also use the default bus address 126 after the reset?");
    EXPECT_EQ(Messages->Boxes[0].title, "Reset bus address");
    EXPECT_EQ(Messages->Boxes[0].buttons, 36);
    Recorder->Changed.clear();
    Loop.RunUntilIdle();

    ExpectAddresses(c.addressesReset ? 126 : 17);
    EXPECT_EQ(Notified("~/Address"), c.addressesReset ? 1 : 0);
    EXPECT_EQ(Notified("~/NewAddress"), c.addressesReset ? 1 : 0);
    EXPECT_FALSE(Page->ResetAddrInDTM());

    // Whatever happened, the answer does not carry over to a later successful warm start.
    SetAddresses(17);
    Messages->QueueAnswer(vbYes);
    Button("cmdWarmStart").UserClick();
    Loop.RunUntilIdle();
    ExpectAddresses(17);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ResetPageAddressTest,
    ::testing::Values(AddressCase{"FollowAndSucceed", vbYes, vbYes, Answer::Normal, true},
                      AddressCase{"KeepAndSucceed", vbNo, vbYes, Answer::Normal, false},
                      AddressCase{"FollowButRefused", vbYes, vbNo, Answer::Normal, false},
                      AddressCase{"FollowButRejected", vbYes, vbYes, Answer::DeviceError, false},
                      AddressCase{"FollowButNoBus", vbYes, vbYes, Answer::CommunicationError, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResetPageTest, CompletionOfAnotherProcessChangesNothing) {
    Open();
    Connect();
    SetAddresses(17);
    Messages->QueueAnswer(vbYes);
    Messages->QueueAnswer(vbYes);
    Button("cmdAddrReset").UserClick();
    Page->IPrivateProcess_OnProcessFinished("6F9E0C44-0000-4000-8000-00000000AAAA", Variant::Boolean(true));
    ExpectAddresses(17);
    EXPECT_TRUE(Page->ResetAddrInDTM());
    Loop.RunUntilIdle();
    ExpectAddresses(126);
}

TEST_F(ResetPageTest, ReadParameterMarksThePageParametersAndReportsAFailedStart) {
    Open();
    const std::vector<std::string> marked = {"PHYS/DIAGNOSIS", "PHYS/DIAGNOSIS_EXTENSION",
                                             "PHYS/FACTORY_RESET", "FUNC/2/TOT/PRESET_TOT",
                                             "FUNC/3/TOT/PRESET_TOT"};
    for (const auto& e : Context->Parameters().GetElements("")) {
        e->IPrivateDataElement_StatusFlags(e->IPrivateDataElement_StatusFlags() & ~16);
    }
    EXPECT_FALSE(Page->IPrivateGUIReadWriteSaveLoad_ReadParameter());
    for (const auto& e : Context->Parameters().GetElements("")) {
        const std::string name = e->IPrivateDataElement_Name();
        const bool expected = std::find(marked.begin(), marked.end(), name) != marked.end();
        EXPECT_EQ((e->IPrivateDataElement_StatusFlags() & 16) != 0, expected) << name;
    }
    ASSERT_EQ(Messages->Boxes.size(), 1u);
    EXPECT_EQ(Messages->Boxes[0].prompt, Context->GetText("cannot_start_param_upload"));
    EXPECT_EQ(Messages->Boxes[0].buttons, 0);
    EXPECT_EQ(Page->IPrivateGUIReadWriteSaveLoad_ReadWriteSaveLoadOption(), 1);
    EXPECT_FALSE(Page->IPrivateGUIReadWriteSaveLoad_WriteParameter());
}

TEST_F(ResetPageTest, ReadParameterUploadsWithoutTouchingTheCommandGroup) {
    Open();
    Connect();
    EXPECT_FALSE(Page->IPrivateGUIReadWriteSaveLoad_ReadParameter());
    Loop.RunUntilIdle();
    EXPECT_TRUE(Messages->Boxes.empty());
    const auto reads = Transactions();
    EXPECT_NE(std::find(reads.begin(), reads.end(), Request("read", "FUNC/3/TOT/PRESET_TOT")), reads.end());
    EXPECT_EQ(Page->TransactionGroup()->Busy(), 0);
}

// The first totalizer command of a session starts while the connection is still being made: it runs once
// the device is connected, and no write error is shown for it.
TEST_F(ResetPageTest, TotalizerCommandWaitsForTheConnectionWithoutError) {
    Open();
    SeedIdentity(*Channel, Context->Parameters());
    Context->CommManager().Communication(Channel);
    Messages->QueueAnswer(vbYes);
    Button("cmdResetTOT", 1).UserClick();
    EXPECT_EQ(Messages->Boxes.size(), 1u);
    EXPECT_NE(Page->TransactionGroup()->Busy(), 0);
    Loop.RunUntilIdle();
    EXPECT_EQ(Messages->Boxes.size(), 1u);
    EXPECT_EQ(Transactions(), (std::vector<std::string>{Request("write", "FUNC/3/TOT/SET_TOT"),
                                                        Request("read", "FUNC/3/TOT/SET_TOT"),
                                                        Request("read", "FUNC/3/TOT/PRESET_TOT")}));
}

TEST_F(ResetPageTest, DesignTagsNameElementsOfTheModel) {
    const auto design = ui::EmbeddedDesign("ctlReset");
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
