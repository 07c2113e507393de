// The channel assignment view on a real instance: its design, Init (captions, headline, slot locks from the
// channel protection), the apply button (channels, save request, trace), the headline's diagnosis state, and
// the hex text and module lists edited through the bound controls.
#include "views/config/ctlChannelAssign.h"

#include "datamodel/DesignParameterCheck.h"
#include "datamodel/TraceHelpers.h"
#include "datamodel/clsDataElement.h"
#include "dtm/SlaveBusParamSet.h"
#include "dtm/clsChannel.h"
#include "platform/com/ClassRegistry.h"
#include "platform/controls/NavigationControls.h"
#include "platform/controls/ParameterControls.h"
#include "platform/controls/ctlHeadline.h"
#include "platform/controls/ctlParamSite.h"
#include "platform/controls/ctlParameter.h"
#include "platform/os/Paths.h"
#include "platform/os/TextFile.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/IPrivateDataElement.h"
#include "platform/runtime/Parameters.h"
#include "platform/runtime/ProfibusChannelParameter.h"
#include "platform/ui/ControlKinds.h"
#include "platform/ui/EmbeddedDesigns.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/ViewDesign.h"
#include "tests/dtm/DTMMainTestSupport.h"
#include "views/config/ConfigPagesC.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace views {
namespace {

namespace com = platform::com;
namespace controls = platform::controls;
namespace ui = platform::ui;

constexpr const char* ProgId = "RX38T906_4_02.ctlChannelAssign";
constexpr int32_t sfLocked = 0x1;

void RegisterKinds() {
    auto& kinds = ui::KindRegistry::Instance();
    auto& classes = com::ClassRegistry::Instance();
    controls::RegisterParameterControls(kinds, classes);
    controls::RegisterNavigationControls(kinds, classes);
    RegisterConfigPagesC(classes, kinds);
}

// An instance whose installation folder is a copy of the build's with both traces switched on, so the
// channel trace and the general trace of the view can be read back.
class ChannelAssignTest : public ::testing::Test, protected dtm::testing::DtmFixtureBase {
protected:
    ChannelAssignTest() {
        static int counter = 0;
        m_Folder = std::filesystem::temp_directory_path() /
                   ("channel_assign_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        std::filesystem::copy(DTM_TEST_INSTALL_DIR, m_Folder, std::filesystem::copy_options::recursive);
        platform::os::WriteTextFile((m_Folder / "Resources" / "DTM.ini").string(),
                                    "[TimeCritical]\r\nTrace=ExternalFile\r\n"
                                    "[ChannelAssignment]\r\nTrace=ExternalFile\r\n");
        platform::os::SetInstallFolder(m_Folder.string());
        datamodel::ResetTraceSwitches();
        RegisterKinds();
        Dtm = Configured();
        Context = Dtm->Context();
    }
    ~ChannelAssignTest() override {
        for (auto& view : Views) {
            view->IDtmActiveXControl_PrepareToRelease();
            view->Terminate();
        }
        Views.clear();
        Dtm.reset();
        Context.reset();
        platform::os::SetInstallFolder(DTM_TEST_INSTALL_DIR);
        datamodel::ResetTraceSwitches();
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }

    // A view made by its ProgID, as the frame makes it, and initialised as a main view.
    std::shared_ptr<ctlChannelAssign> Open(const std::string& invokeId = "channel-assign") {
        auto view =
            std::dynamic_pointer_cast<ctlChannelAssign>(com::ClassRegistry::Instance().Create(ProgId));
        EXPECT_TRUE(view);
        if (!view) {
            return nullptr;
        }
        EXPECT_TRUE(view->IDtmActiveXControl_Init(invokeId, "", Dtm));
        Views.push_back(view);
        return view;
    }

    std::shared_ptr<datamodel::clsDataElement> Element(const std::string& path) const {
        auto element =
            std::dynamic_pointer_cast<datamodel::clsDataElement>(Context->Parameters().GetElement(path));
        EXPECT_TRUE(element) << path;
        return element;
    }
    std::shared_ptr<dtm::clsChannel> Channel(int32_t item) const {
        return std::dynamic_pointer_cast<dtm::clsChannel>(Context->Parameters().Channels().Item(item));
    }
    std::string WholeString() const {
        return com::CStr(Element(std::string(dtm::WholeStringPath))->TransientValue);
    }
    std::vector<int> Choices() const {
        std::vector<int> choices;
        for (int16_t slot = 1; slot <= 3; ++slot) {
            choices.push_back(com::CInt(Element(dtm::ModuleChoicePath(slot))->TransientValue));
        }
        return choices;
    }
    static controls::ctlParameter& Parameter(const ctlChannelAssign& view, int16_t index) {
        return *view.Get<ui::Extender>("ctlParameter", index).ObjectAs<controls::ctlParameter>();
    }
    static std::shared_ptr<controls::ctlHeadline> Headline(const ctlChannelAssign& view) {
        return view.Get<ui::Extender>("ctlHeadline").ObjectAs<controls::ctlHeadline>();
    }
    std::string ReadTrace(const char* name) const {
        std::string text;
        platform::os::ReadTextFile((m_Folder / name).string(), text);
        return text;
    }
    // The text of each line of a trace file after the place, in order.
    // The model keeps the hex text read-only; unlocked, it takes what the user types.
    void UnlockHexText(ctlChannelAssign& view) const {
        auto hex = Element(std::string(dtm::WholeStringPath));
        hex->ClearStatusFlag(sfLocked);
        view.IPrivateGUI_ParameterChanged(hex, "");
    }
    std::vector<std::string> TraceTexts(const char* name, const std::string& place) const {
        std::vector<std::string> texts;
        const std::string text = ReadTrace(name);
        const std::string marker = place + ": ";
        for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
            const size_t begin = at + marker.size();
            // A line ends at the CR LF that the next trace line starts after, or at the end of the file.
            size_t end = text.find(marker, begin);
            end = text.rfind("\r\n", end == std::string::npos ? text.size() : end);
            texts.push_back(text.substr(begin, end - begin));
        }
        return texts;
    }

    std::filesystem::path m_Folder;
    std::shared_ptr<dtm::DTMMain> Dtm;
    std::shared_ptr<platform::runtime::DTMContext> Context;
    std::vector<std::shared_ptr<ctlChannelAssign>> Views;
};

// ---- design --------------------------------------------------------------------------------------------

TEST_F(ChannelAssignTest, DesignBindsTheSlotChoicesAndTheHexText) {
    ctlChannelAssign view;
    EXPECT_EQ(view.DesignWidth(), 8295);
    EXPECT_EQ(view.DesignHeight(), 4440);
    struct Row {
        int16_t index;
        const char* tag;
        int32_t controlType;
        int32_t labelStyle;
        const char* container;
    };
    const Row rows[] = {
        {0, "SlaveBusParamSet_FB1", 3, 0, "frmCfgData"},
        {1, "SlaveBusParamSet_FB2", 3, 2, "frmCfgData"},
        {2, "SlaveBusParamSet_FB3", 3, 2, "frmCfgData"},
        {3, "SlaveBusParamSet_WholeString", 1, 2, "frmBusMasterConfig"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tag);
        auto& extender = view.Get<ui::Extender>("ctlParameter", row.index);
        ASSERT_TRUE(extender.Container());
        EXPECT_EQ(extender.Container()->Name(), row.container);
        const auto& parameter = Parameter(view, row.index);
        EXPECT_EQ(parameter.parameterTag(), row.tag);
        EXPECT_EQ(parameter.LabelStyle(), row.labelStyle);
        EXPECT_EQ(parameter.UnitWidth(), 0);
    }
    EXPECT_EQ(view.Get<ui::Frame>("frmCfgData").Container()->Name(), "frmBusMasterConfig");
    const auto& button = view.Get<ui::CommandButton>("StoreNewConfig");
    EXPECT_EQ(button.Left(), 6120);
    EXPECT_EQ(button.Top(), 3960);
    view.Terminate();
}

TEST_F(ChannelAssignTest, EveryParameterTagNamesAnElementOfTheModel) {
    const auto design = ui::EmbeddedDesign(ctlChannelAssign::ClassNameText);
    ASSERT_TRUE(design);
    const auto issues = ui::LintDesignText(*design, ui::KindRegistry::Instance(),
                                           datamodel::ParameterTagCheck(Context->Parameters(), {{}}));
    EXPECT_TRUE(issues.empty()) << ui::FormatIssues(issues);
}

// ---- Init and release ------------------------------------------------------------------------------------

TEST_F(ChannelAssignTest, InitRegistersAMainViewWithCaptionsAndHeadline) {
    Context->DTMDeviceInfo().DeviceTypeName = "Tarvo3-PA";
    const int mainViewsBefore = Context->GUIManager().OpenMainGUIs();
    auto view = Open();
    ASSERT_TRUE(view);
    EXPECT_EQ(Context->GUIManager().OpenMainGUIs(), mainViewsBefore + 1);
    EXPECT_EQ(Context->GUIManager().GetGUI("channel-assign"), view);
    // The view hands out no help control.
    EXPECT_FALSE(view->GetParamHelpCtl());

    // A caption key the dictionary lacks keeps the design caption (the control's name).
    for (const char* control : {"frmBusMasterConfig", "frmCfgData", "StoreNewConfig"}) {
        const auto text =
            Context->Dictionary().TryGetValue("keys", std::string("ctlChannelAssign_") + control, "text");
        EXPECT_EQ(view->Controls().Item(control).Caption(), text ? *text : std::string(control)) << control;
    }

    auto headline = Headline(*view);
    ASSERT_TRUE(headline);
    EXPECT_EQ(headline->DeviceTypeName(), "Tarvo3-PA");
    EXPECT_EQ(headline->DeviceVendorName(), "");
    EXPECT_EQ(headline->DeviceVersion(), "");
    EXPECT_NE(headline->CompanyIcon().find("companyIcon.bmp"), std::string::npos);
    EXPECT_NE(headline->DeviceIcon().find("Tarvo3PA.bmp"), std::string::npos);
    EXPECT_TRUE(headline->StateVisible(1));
    EXPECT_FALSE(headline->StateVisible(2));
    EXPECT_FALSE(headline->StateVisible(3));
    EXPECT_TRUE(headline->StateVisible(4));
    EXPECT_EQ(headline->StateToolTip(1),
              *Context->Dictionary().TryGetValue("keys", "key_diagnose_ok", "text"));
    EXPECT_EQ(headline->StateToolTip(4),
              *Context->Dictionary().TryGetValue("keys", "key_diagnose_failure", "text"));

    // The controls are bound: the labels come from the elements.
    EXPECT_EQ(Parameter(*view, 3).LabelText(), Element(std::string(dtm::WholeStringPath))->Label);
    EXPECT_EQ(com::CStr(Parameter(*view, 3).DisplayedValue()), WholeString());

    EXPECT_TRUE(view->IDtmActiveXControl_PrepareToRelease());
    EXPECT_FALSE(Context->GUIManager().GetGUI("channel-assign"));
    EXPECT_FALSE(view->IsInitialised());
}

TEST_F(ChannelAssignTest, InitWithoutIdOrDtmIsRefused) {
    ctlChannelAssign view;
    EXPECT_FALSE(view.IDtmActiveXControl_Init("", "", Dtm));
    EXPECT_FALSE(view.IDtmActiveXControl_Init("some-id", "", nullptr));
    EXPECT_FALSE(view.IsInitialised());
    EXPECT_EQ(ReadTrace("ChannelTraceFile.txt"), "");
    EXPECT_TRUE(view.IDtmActiveXControl_PrepareToRelease());
    view.Terminate();
}

// ---- slot locks from channel protection -------------------------------------------------------------------

struct LockCase {
    const char* what;
    std::set<int32_t> protectedChannels;
    std::vector<bool> locked; // slot 1..3
};

TEST_F(ChannelAssignTest, ProtectedValueChannelsLockTheirSlotAtInit) {
    const LockCase cases[] = {
        {"nothing protected", {}, {false, false, false}},
        {"only TOT2", {3}, {false, true, false}},
        {"only a status channel", {2}, {false, false, false}},
        {"status and output channels", {2, 4, 6, 7, 8, 9, 10}, {false, false, false}},
        {"every value channel", {1, 3, 5}, {true, true, true}},
    };
    for (const LockCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(m_Folder / "ChannelTraceFile.txt");
        // The previous case's locks are still set: the view must clear them as well as set them.
        for (int32_t item = 1; item <= 10; ++item) {
            Channel(item)->ProfibusChannelParameter()->Protected = c.protectedChannels.count(item) != 0;
        }
        const std::string set = WholeString();
        const int32_t hexFlags = Element(std::string(dtm::WholeStringPath))->StatusFlags();
        auto view = Open("locks");
        ASSERT_TRUE(view);

        std::vector<std::string> expectedTrace = {" BEGIN "};
        for (int16_t slot = 1; slot <= 3; ++slot) {
            const bool locked = c.locked[static_cast<size_t>(slot - 1)];
            EXPECT_EQ((Element(dtm::ModuleChoicePath(slot))->StatusFlags() & sfLocked) != 0, locked) << slot;
            // The view heard its own announcement: the list control follows the element's lock.
            EXPECT_EQ(Parameter(*view, static_cast<int16_t>(slot - 1)).Locked(), locked) << slot;
            expectedTrace.push_back(" Durchlauf " + std::to_string(slot) +
                                    (locked ? " Status Flag Set" : " Status Flag Reset"));
        }
        // The hex text keeps the lock the model gave it.
        EXPECT_EQ(Element(std::string(dtm::WholeStringPath))->StatusFlags(), hexFlags);
        EXPECT_EQ(TraceTexts("ChannelTraceFile.txt",
                             "ctlChannelAssign-SetParametersForProtectedChannelsToWriteProtected"),
                  expectedTrace);
        // Announcing the choices again leaves the set as it was.
        EXPECT_EQ(WholeString(), set);

        EXPECT_TRUE(view->IDtmActiveXControl_PrepareToRelease());
        view->Terminate();
        Views.clear();
    }
}

// ---- apply button ----------------------------------------------------------------------------------------

TEST_F(ChannelAssignTest, StoreNewConfigSynchronisesSavesAndTracesEvenWhileLocked) {
    auto view = Open();
    ASSERT_TRUE(view);
    Context->GUIManager().IsLocked(true);
    view->IPrivateGUI_LockStateChanged(true);
    EXPECT_FALSE(Parameter(*view, 0).InputEnabled());

    // Slot 1 becomes a free place: its channels must go inactive on the click, not before.
    auto choice = Element(dtm::ModuleChoicePath(1));
    choice->TransientValue = com::Variant(uint8_t{1});
    Context->Parameters().NotifyDataChanged(choice, "");
    Channel(1)->Active = true;
    Channel(3)->ProfibusChannelParameter()->Protected = true;
    const size_t savesBefore = Container->Count("SaveRequest");

    auto& button = view->Get<ui::CommandButton>("StoreNewConfig");
    EXPECT_TRUE(button.Enabled());
    button.UserClick();

    EXPECT_FALSE(Channel(1)->Active);
    EXPECT_FALSE(Channel(2)->Active);
    EXPECT_TRUE(Channel(3)->Active);
    ASSERT_EQ(Container->Count("SaveRequest"), static_cast<int>(savesBefore) + 1);
    EXPECT_EQ(Container->Events.back().systemTag, Context->SystemTag);

    std::string expected;
    for (int32_t i = 1; i <= 10; ++i) {
        const auto channel = Channel(i);
        const std::string head = "\r\nKanal " + std::to_string(i) + ": ";
        expected += head + (channel->ProfibusChannelParameter()->Protected ? "Protected" : "Not Protected");
        expected += head + (channel->Active ? "Active" : "Not Active");
    }
    EXPECT_NE(expected.find("\r\nKanal 1: Not Protected\r\nKanal 1: Not Active\r\nKanal 2: "),
              std::string::npos);
    EXPECT_NE(expected.find("\r\nKanal 3: Protected\r\nKanal 3: Active"), std::string::npos);
    EXPECT_EQ(TraceTexts("TraceInfoFile.txt", "ctlChannelAssign-StoreNewConfig_Click"),
              std::vector<std::string>{expected});
}

// ---- headline --------------------------------------------------------------------------------------------

TEST_F(ChannelAssignTest, DiagnosisAndManufacturerSetTheHeadline) {
    auto view = Open();
    ASSERT_TRUE(view);
    auto headline = Headline(*view);
    auto diagnosis = Element("PHYS/DIAGNOSIS");
    struct Case {
        const char* what;
        com::Variant value;
        int32_t state;
    };
    const Case cases[] = {
        {"no value", com::Variant(), 0},
        {"all zero bytes", com::Variant::ByteArray({0, 0, 0, 0}), 1},
        {"a bit set", com::Variant::ByteArray({0, 4, 0, 0}), 8},
        {"zero bytes from index 1", com::Variant::ByteArray({0, 0, 0, 0}, 1), 8},
        {"the number 0", com::Variant(int32_t{0}), 1},
        {"a number", com::Variant(int32_t{16}), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        diagnosis->DeviceValue = c.value;
        view->IPrivateGUI_ParameterChanged(diagnosis, "");
        EXPECT_EQ(headline->DeviceState(), c.state);
    }

    headline->DeviceVendorName("vendor");
    headline->DeviceVersion("1.0");
    view->IPrivateGUI_ParameterChanged(Element("PHYS/DEVICE_MAN_ID"), "");
    EXPECT_EQ(headline->DeviceVendorName(), "");
    EXPECT_EQ(headline->DeviceVersion(), "1.0");
    EXPECT_EQ(headline->DeviceState(), 8);
}

// ---- editing through the bound controls -------------------------------------------------------------------

TEST_F(ChannelAssignTest, ATypedHexTextThatIsNoSetKeepsTheOldSet) {
    auto view = Open();
    ASSERT_TRUE(view);
    UnlockHexText(*view);
    auto& hex = Parameter(*view, 3);
    ASSERT_TRUE(hex.AcceptsInput());
    const std::string before = WholeString();
    const std::vector<int> choicesBefore = Choices();
    // Cut short, not hex, an odd digit count, a Cfg_Data_Len beyond the text.
    const std::string typed[] = {
        "ZZ", "0", before.substr(0, 40), before + "0", before.substr(0, 56) + "00FF" + before.substr(60),
    };
    const auto rejections = [this] {
        const std::string trace = ReadTrace("TraceInfoFile.txt");
        int count = 0;
        for (size_t at = trace.find("Slave parameter set rejected"); at != std::string::npos;
             at = trace.find("Slave parameter set rejected", at + 1)) {
            ++count;
        }
        return count;
    };
    for (const std::string& text : typed) {
        SCOPED_TRACE(text);
        const int rejectedBefore = rejections();
        hex.UserType(text);
        hex.UserEndEdit(true);
        // The facade saw the text and turned it down; the set and the choices stay.
        EXPECT_EQ(rejections(), rejectedBefore + 1);
        EXPECT_EQ(WholeString(), before);
        EXPECT_EQ(Choices(), choicesBefore);
        EXPECT_EQ(com::CStr(hex.DisplayedValue()), before);
    }
}

TEST_F(ChannelAssignTest, ListChoiceAndHexTextFollowEachOther) {
    auto view = Open();
    ASSERT_TRUE(view);
    const std::string before = WholeString();
    const std::vector<int> choicesBefore = Choices();
    auto& slot3 = Parameter(*view, 2);
    ASSERT_TRUE(slot3.AcceptsInput());
    const int32_t other = choicesBefore[2] == 3 ? 5 : 3;
    slot3.UserSelectEntry(other);
    EXPECT_EQ(Choices()[2], other);
    const std::string after = WholeString();
    EXPECT_NE(after, before);
    EXPECT_NE(after.find(dtm::ConfigurationIdentifier(com::Variant(other))), std::string::npos);
    EXPECT_EQ(com::CStr(Parameter(*view, 3).DisplayedValue()), after);

    // Typing the old set back brings the old choice back.
    UnlockHexText(*view);
    auto& hex = Parameter(*view, 3);
    ASSERT_TRUE(hex.AcceptsInput());
    hex.UserType(before);
    hex.UserEndEdit(true);
    EXPECT_EQ(WholeString(), before);
    EXPECT_EQ(Choices(), choicesBefore);
    EXPECT_EQ(com::CLng(slot3.DisplayedValue()), choicesBefore[2]);
}

} // namespace
} // namespace views
