// The device-method views: the shared frame (idle display, one method per instance, refusal to close,
// headline state, icon animation, destruction while busy) and the analysis method with its report file.
#include "methods/MethodViews.h"
#include "methods/clsMethodView.h"
#include "methods/ctlMethodAnalysis.h"

#include "datamodel/DesignParameterCheck.h"
#include "datamodel/clsDataElement.h"
#include "dtm/DTMState.h"
#include "platform/com/ClassRegistry.h"
#include "platform/controls/NavigationControls.h"
#include "platform/controls/ParameterControls.h"
#include "platform/controls/ctlHeadline.h"
#include "platform/loop/EventLoop.h"
#include "platform/os/TextFile.h"
#include "platform/os/VersionInfo.h"
#include "platform/runtime/DTMContext.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/ViewDesign.h"
#include "tests/dtm/DTMMainTestSupport.h"
#include "tests/platform/runtime/ScriptedMessageBoxService.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace methods {
namespace {

namespace com = platform::com;
namespace ui = platform::ui;
namespace runtime = platform::runtime;

constexpr const char* CRLF = "\r\n";

// Stands for the instance's second method view: the shared frame with a two-state table (idle, claimed).
class TwoStateMethodView : public clsMethodView {
public:
    TwoStateMethodView()
        : clsMethodView("clsMethodView", MethodFrameSettings{.FrameName = "method_Frame",
                                                             .FrameCaptionKey = "method_save_load_data_sets",
                                                             .FrameToolTipKey = {}}) {}

protected:
    int16_t EnterState(int16_t newState) override {
        if (newState == 0) {
            IdleEntry("txt_data_set_0");
        } else if (newState == 1) {
            if (!ClaimingEntry()) {
                return 0;
            }
            ShowState(true, 20, DictText("txt_data_set_2"));
        }
        return newState;
    }
    void OnOk() override { IDDMethod_ChangeState(IDDMethod_MethodState() == 0 ? 1 : 0); }
    void OnCancel() override { IDDMethod_ChangeState(0); }
};

class MethodViewTest : public ::testing::Test, protected dtm::testing::DtmFixtureBase {
protected:
    MethodViewTest() : m_Scope(Loop) {
        auto& kinds = ui::KindRegistry::Instance();
        auto& classes = com::ClassRegistry::Instance();
        platform::controls::RegisterParameterControls(kinds, classes);
        platform::controls::RegisterNavigationControls(kinds, classes);
        RegisterMethodViews(classes, kinds);
        Dtm = Configured();
        Context = Dtm->Context();
        State = std::dynamic_pointer_cast<dtm::DTMState>(Context->DTMState());
        // A private installation, so the report lands in a folder of this test alone.
        static int counter = 0;
        m_Folder = std::filesystem::temp_directory_path() /
                   ("methods_install_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        std::filesystem::create_directories(m_Folder);
        std::filesystem::copy(std::filesystem::path(DTM_TEST_INSTALL_DIR) / "Resources",
                              m_Folder / "Resources", std::filesystem::copy_options::recursive);
        Context->InstallFolder(m_Folder.string());
        Context->MessageBoxService(Boxes);
    }
    ~MethodViewTest() override {
        for (auto& view : Views) {
            view->Terminate();
        }
        std::error_code ec;
        std::filesystem::remove_all(m_Folder, ec);
    }

    std::shared_ptr<ctlMethodAnalysis> OpenAnalysis(const std::string& invokeId = "analysis") {
        auto view = std::dynamic_pointer_cast<ctlMethodAnalysis>(
            com::ClassRegistry::Instance().Create("RX38T906_4_02.ctlMethodAnalysis"));
        EXPECT_TRUE(view);
        if (view) {
            EXPECT_TRUE(view->IDtmActiveXControl_Init(invokeId, "", Dtm));
            Views.push_back(view);
        }
        return view;
    }
    std::shared_ptr<TwoStateMethodView> OpenOther(const std::string& invokeId = "other") {
        auto view = std::make_shared<TwoStateMethodView>();
        EXPECT_TRUE(view->IDtmActiveXControl_Init(invokeId, "", Dtm));
        Views.push_back(view);
        return view;
    }
    std::string Text(const std::string& key) const {
        return Context->Dictionary().TryGetValue("keys", key, "text").value_or("");
    }
    std::string Icon(const std::string& name) const { return (m_Folder / "Resources" / name).string(); }
    static std::string ShownIcon(const clsMethodView& view) {
        const auto& picture = view.Get<ui::PictureBox>("PictureBox").Picture();
        return picture ? picture->Path() : std::string();
    }
    static std::string WindowText(const clsMethodView& view) {
        auto& window = view.Controls().Item("txt_window");
        if (auto* box = dynamic_cast<ui::TextBox*>(&window)) {
            return box->Text();
        }
        return window.Caption();
    }
    static bool CancelEnabled(const clsMethodView& view) {
        return view.Get<ui::CommandButton>("cmdCancel").Enabled();
    }
    static float Progress(const clsMethodView& view) { return view.Get<ui::ProgressBar>("ProgBar").Value(); }
    static void Ok(clsMethodView& view) { view.Get<ui::CommandButton>("cmdOk").UserClick(); }
    static void Cancel(clsMethodView& view) { view.Get<ui::CommandButton>("cmdCancel").UserClick(); }
    std::vector<std::string> Prompts() const {
        std::vector<std::string> prompts;
        for (const auto& box : Boxes->Boxes) {
            prompts.push_back(box.prompt + " / " + std::to_string(box.buttons));
        }
        return prompts;
    }
    std::string ReportPath() const { return (m_Folder / "Analysis.txt").string(); }

    std::shared_ptr<dtm::DTMMain> Dtm;
    std::shared_ptr<runtime::DTMContext> Context;
    std::shared_ptr<dtm::DTMState> State;
    std::shared_ptr<runtime::testing::ScriptedMessageBoxService> Boxes =
        std::make_shared<runtime::testing::ScriptedMessageBoxService>();
    std::vector<std::shared_ptr<clsMethodView>> Views;

private:
    platform::loop::ScopedCurrentLoop m_Scope;
    std::filesystem::path m_Folder;
};

// ---- the frame -------------------------------------------------------------------------------------------

TEST_F(MethodViewTest, ANewViewShowsItsIdleStateAndTheDictionaryCaptions) {
    auto view = OpenAnalysis();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->IDDMethod_MethodState(), 0);
    EXPECT_FALSE(view->IDDMethod_IsMethodRunning());
    EXPECT_TRUE(view->Get<ui::CommandButton>("cmdOk").Enabled());
    EXPECT_FALSE(CancelEnabled(*view));
    EXPECT_EQ(Progress(*view), 0.0f);
    EXPECT_EQ(ShownIcon(*view), Icon("Comm0.ico"));
    EXPECT_EQ(view->Get<ui::PictureBox>("PictureBox").ToolTipText(), Text("method_icon_tooltip_state_0"));
    EXPECT_FALSE(view->Get<ui::Timer>("IconTimer").Enabled());
    EXPECT_EQ(view->Get<ui::Timer>("IconTimer").Interval(), 0);
    EXPECT_EQ(WindowText(*view), Text("txt_analysis_state_0"));
    EXPECT_EQ(view->Controls().Item("txt_window").ForeColor(), 0u);

    const std::vector<std::pair<std::string, std::string>> captions = {
        {"HelpButton", "help_button_text"},     {"cmdOk", "button_Ok"},
        {"cmdCancel", "button_Cancel"},         {"lblProgBar", "lbl_progbar"},
        {"method_Analysis", "method_analysis"},
    };
    for (const auto& [control, key] : captions) {
        EXPECT_FALSE(Text(key).empty()) << key;
        EXPECT_EQ(view->Controls().Item(control).Caption(), Text(key)) << control;
    }
    EXPECT_EQ(view->Controls().Item("method_Analysis").ToolTipText(), Text("method_analysis_tooltip"));

    auto* headline = view->Get<ui::Extender>("ctlHeadline").ObjectAs<platform::controls::ctlHeadline>().get();
    ASSERT_TRUE(headline);
    EXPECT_EQ(headline->DeviceTypeName(), Context->DTMDeviceInfo().DeviceTypeName);
    EXPECT_EQ(headline->DeviceVendorName(), "");
    EXPECT_FALSE(headline->StateVisible(2));
    EXPECT_FALSE(headline->StateVisible(3));
    EXPECT_TRUE(headline->StateVisible(1));
    EXPECT_EQ(headline->StateToolTip(1), Text("key_diagnose_ok"));
    EXPECT_EQ(headline->StateToolTip(4), Text("key_diagnose_failure"));
    EXPECT_TRUE(Boxes->Boxes.empty());
}

TEST_F(MethodViewTest, OnlyOneMethodRunsPerInstance) {
    auto analysis = OpenAnalysis();
    auto other = OpenOther();
    auto secondAnalysis = OpenAnalysis("analysis-2");
    ASSERT_TRUE(analysis && other && secondAnalysis);
    ASSERT_TRUE(State);

    Ok(*analysis);
    EXPECT_EQ(analysis->IDDMethod_MethodState(), 1);
    EXPECT_TRUE(State->IsMethodRunning);

    const std::string refusal = Text("unable_to_start_method") + " / 48";
    for (clsMethodView* view : std::vector<clsMethodView*>{other.get(), secondAnalysis.get()}) {
        Boxes->Boxes.clear();
        const std::string textBefore = WindowText(*view);
        Ok(*view);
        EXPECT_EQ(Prompts(), std::vector<std::string>{refusal});
        EXPECT_EQ(view->IDDMethod_MethodState(), 0);
        EXPECT_FALSE(view->IDDMethod_IsMethodRunning());
        EXPECT_EQ(WindowText(*view), textBefore);
        EXPECT_FALSE(view->Get<ui::Timer>("IconTimer").Enabled());
        // The refusal must not release the flag that the running view holds.
        EXPECT_TRUE(State->IsMethodRunning);
    }

    Cancel(*analysis);
    EXPECT_FALSE(State->IsMethodRunning);
    Boxes->Boxes.clear();
    Ok(*other);
    EXPECT_EQ(other->IDDMethod_MethodState(), 1);
    EXPECT_TRUE(Boxes->Boxes.empty());
    EXPECT_TRUE(State->IsMethodRunning);
}

TEST_F(MethodViewTest, ABusyViewRefusesToCloseUntilItIsIdle) {
    auto view = OpenAnalysis();
    ASSERT_TRUE(view);
    Ok(*view);
    ASSERT_EQ(view->IDDMethod_MethodState(), 1);

    EXPECT_FALSE(view->IDtmActiveXControl_PrepareToRelease());
    EXPECT_FALSE(view->IPrivateGUI_CloseGUI());
    EXPECT_EQ(Prompts(), (std::vector<std::string>{Text("err_cant_terminate_method_in_process") + " / 0",
                                                   Text("err_cant_terminate_method_in_process") + " / 0"}));
    EXPECT_EQ(view->IDDMethod_MethodState(), 1);
    EXPECT_TRUE(State->IsMethodRunning);
    EXPECT_TRUE(view->IsInitialised());

    Cancel(*view);
    EXPECT_TRUE(view->IDtmActiveXControl_PrepareToRelease());
    EXPECT_FALSE(view->IsInitialised());
}

TEST_F(MethodViewTest, DiagnosisSetsTheHeadlineState) {
    auto view = OpenAnalysis();
    ASSERT_TRUE(view);
    auto* headline = view->Get<ui::Extender>("ctlHeadline").ObjectAs<platform::controls::ctlHeadline>().get();
    auto diagnosis = std::dynamic_pointer_cast<datamodel::clsDataElement>(
        Context->Parameters().GetElement("PHYS/DIAGNOSIS"));
    ASSERT_TRUE(headline && diagnosis);
    struct Case {
        const char* what;
        com::Variant value;
        int32_t state;
    };
    const std::vector<Case> cases = {
        {"empty", com::Variant(), 0},
        {"zero", com::Variant(int32_t{0}), 1},
        {"all bytes zero", com::Variant::ByteArray({0, 0, 0, 0}), 1},
        {"a number", com::Variant(int32_t{5}), 8},
        {"one byte set", com::Variant::ByteArray({0, 0, 0x10, 0}), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        diagnosis->DeviceValue = c.value;
        view->IPrivateGUI_ParameterChanged(diagnosis, "");
        EXPECT_EQ(headline->DeviceState(), c.state);
    }
    headline->DeviceVendorName("someone");
    view->IPrivateGUI_ParameterChanged(Context->Parameters().GetElement("PHYS/DEVICE_MAN_ID"), "");
    EXPECT_EQ(headline->DeviceVendorName(), "");
}

TEST_F(MethodViewTest, TheIconTurnsEvery500msWhileTheMethodRuns) {
    auto view = OpenAnalysis();
    ASSERT_TRUE(view);
    Loop.Advance(2000);
    EXPECT_EQ(ShownIcon(*view), Icon("Comm0.ico"));

    Ok(*view);
    EXPECT_EQ(view->Get<ui::PictureBox>("PictureBox").ToolTipText(), Text("method_icon_tooltip_state_not_0"));
    EXPECT_EQ(view->Get<ui::Timer>("IconTimer").Interval(), 500);
    std::vector<std::string> shown;
    for (int tick = 0; tick < 6; ++tick) {
        Loop.Advance(499);
        const std::string before = ShownIcon(*view);
        Loop.Advance(1);
        EXPECT_NE(ShownIcon(*view), before) << tick;
        shown.push_back(std::filesystem::path(ShownIcon(*view)).filename().string());
        if (tick == 2) {
            Ok(*view); // the animation goes on through the later states
        }
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Comm1.ico", "Comm2.ico", "Comm3.ico", "Comm4.ico",
                                               "Comm1.ico", "Comm2.ico"}));

    Cancel(*view);
    EXPECT_EQ(ShownIcon(*view), Icon("Comm0.ico"));
    Loop.Advance(2000);
    EXPECT_EQ(ShownIcon(*view), Icon("Comm0.ico"));
    // The counter goes on where it stopped.
    Ok(*view);
    Loop.Advance(500);
    EXPECT_EQ(std::filesystem::path(ShownIcon(*view)).filename().string(), "Comm3.ico");
}

TEST_F(MethodViewTest, AViewDestroyedWhileBusyGivesTheFlagBack) {
    auto analysis = OpenAnalysis();
    auto other = OpenOther();
    ASSERT_TRUE(analysis && other);
    Ok(*analysis);
    ASSERT_TRUE(State->IsMethodRunning);
    analysis->Terminate();
    EXPECT_FALSE(State->IsMethodRunning);
    EXPECT_EQ(analysis->IDDMethod_MethodState(), 0);
    Ok(*other);
    EXPECT_EQ(other->IDDMethod_MethodState(), 1);
    EXPECT_TRUE(Boxes->Boxes.empty());
}

TEST_F(MethodViewTest, TheMethodStateStoresNoNegativeValue) {
    auto view = OpenOther();
    view->IDDMethod_MethodState(-3);
    EXPECT_EQ(view->IDDMethod_MethodState(), 0);
    // A state outside the table only stores the value.
    const std::string text = WindowText(*view);
    view->IDDMethod_ChangeState(7);
    EXPECT_EQ(view->IDDMethod_MethodState(), 7);
    EXPECT_EQ(WindowText(*view), text);
    EXPECT_FALSE(State->IsMethodRunning);
    view->IDDMethod_MethodState(0);
}

TEST_F(MethodViewTest, DesignsLoadAndHoldNoUnboundParameterTags) {
    auto& kinds = ui::KindRegistry::Instance();
    for (const char* name : {"clsMethodView", "ctlMethodAnalysis"}) {
        std::string text;
        ASSERT_FALSE(
            platform::os::ReadTextFile(std::string(DTM_SOURCE_DIR) + "/methods/" + name + ".design.xml", text,
                                       platform::os::TextEncoding::Utf8));
        const auto issues = ui::LintDesignText(
            text, kinds, datamodel::ParameterTagCheck(Context->Parameters(), {{1, "", ""}}));
        EXPECT_TRUE(issues.empty()) << name << ": " << ui::FormatIssues(issues);
    }
}

// ---- the analysis ----------------------------------------------------------------------------------------

class AnalysisTest : public MethodViewTest {
protected:
    // Every element without flags, so that a test decides which ones count as errors.
    void ClearAllFlags() {
        for (const auto& element : Context->Parameters().Elements()) {
            element->IPrivateDataElement_StatusFlags(0);
        }
    }
    std::shared_ptr<datamodel::clsDataElement> Element(const std::string& path) const {
        return std::dynamic_pointer_cast<datamodel::clsDataElement>(Context->Parameters().GetElement(path));
    }
    std::string Report() const {
        std::string text;
        EXPECT_FALSE(platform::os::ReadTextFile(ReportPath(), text));
        return text;
    }
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find(CRLF, start)) != std::string::npos; start = end + 2) {
            lines.push_back(text.substr(start, end - start));
        }
        EXPECT_EQ(start, text.size()) << "the text ends without CR LF";
        return lines;
    }
};

TEST_F(AnalysisTest, ARunStepsThroughItsStatesAndWritesTheReport) {
    ClearAllFlags();
    auto view = OpenAnalysis();
    ASSERT_TRUE(view);
    struct Step {
        int16_t state;
        bool cancel;
        float progress;
        const char* key;
    };
    const std::vector<Step> steps = {
        {1, true, 20, "txt_analysis_state_1"},  {2, true, 40, "txt_analysis_state_2"},
        {3, false, 60, "txt_analysis_state_3"}, {5, false, 90, "txt_analysis_state_5"},
        {0, false, 0, "txt_analysis_state_0"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.key);
        Ok(*view);
        EXPECT_EQ(view->IDDMethod_MethodState(), step.state);
        EXPECT_EQ(CancelEnabled(*view), step.cancel);
        EXPECT_EQ(Progress(*view), step.progress);
        EXPECT_EQ(WindowText(*view).rfind(Text(step.key), 0), 0u) << WindowText(*view);
        EXPECT_EQ(view->Controls().Item("txt_window").ForeColor(), 0u);
        EXPECT_EQ(State->IsMethodRunning, step.state != 0);
        if (step.state == 2) {
            EXPECT_EQ(WindowText(*view), Text(step.key) + CRLF + ReportPath());
            EXPECT_FALSE(std::filesystem::exists(ReportPath()));
        }
        if (step.state == 3) {
            EXPECT_TRUE(std::filesystem::exists(ReportPath()));
            EXPECT_NE(WindowText(*view).find(std::string(CRLF) + "Device Name= "), std::string::npos);
        }
    }
    EXPECT_FALSE(view->ErrorFlag());
    EXPECT_EQ(view->ErrorText(), "");
}

TEST_F(AnalysisTest, TheReportHasTheHeaderAndTwelveLinesPerElement) {
    ClearAllFlags();
    Context->Parameters().DataSetState(runtime::dssChanged);
    auto tag = Element("PHYS/TAG_DESC");
    ASSERT_TRUE(tag);
    tag->TransientValue = com::Variant(std::string("FT-101"));
    tag->CmdErr = "busy";
    auto view = OpenAnalysis();
    ASSERT_TRUE(view);
    const std::string header = view->WriteAnalysisFile();
    const auto& info = Context->DTMDeviceInfo();
    const std::vector<std::string> headerLines = {
        "Device Name= " + info.DeviceTypeName,
        "Classification ID = ",
        "Device Date = ",
        "Device Descriptor = ",
        "Device Type Id = " + com::CStr(info.DeviceTypeId),
        "Device Vendor = " + info.Vendor,
        "Device Version= " + platform::os::ComponentVersionText(),
        "Manufacturer Id= " + com::CStr(info.ManufacturerId),
        "SubDeviceType= " + info.SubDeviceType,
        "DataSetState= 2",
    };
    std::string joined;
    for (const auto& line : headerLines) {
        joined += (joined.empty() ? "" : CRLF) + line;
    }
    EXPECT_EQ(header, joined);

    const auto lines = Lines(Report());
    const int32_t count = Context->Parameters().Count();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(11 + 12 * count));
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 10), headerLines);
    EXPECT_EQ(lines[10], "");
    // The block of the tag, found at its place in the container's order.
    std::size_t position = 0;
    for (const auto& element : Context->Parameters().Elements()) {
        if (element == Context->Parameters().GetElement("PHYS/TAG_DESC")) {
            break;
        }
        ++position;
    }
    const std::size_t first = 11 + 12 * position;
    EXPECT_EQ(lines[first], "[PHYS/TAG_DESC]");
    EXPECT_EQ(lines[first + 4], "TransientValue = FT-101");
    EXPECT_EQ(lines[first + 5], "StrUnit = ");
    EXPECT_EQ(lines[first + 6], std::string("Validity = ") + (tag->Validity() ? "True" : "False"));
    EXPECT_EQ(lines[first + 7], "CmdErr = busy");
    EXPECT_EQ(lines[first + 8], "DeviceStatus = 0");
    EXPECT_EQ(lines[first + 9], "StatusFlags = 0");
    EXPECT_EQ(lines[first + 10], "");
    EXPECT_EQ(lines[first + 11], "");
}

TEST_F(AnalysisTest, ElementsWithAFlagOf64OrMoreAreListed) {
    struct Case {
        int32_t flags;
        bool listed;
        const char* codeLine;
    };
    const std::vector<Case> cases = {
        {63, false, ""},
        {64, true, "Error Code = 64, 40 (Hex)"},
        {8192, true, "Error Code = 8192, 2000 (Hex)"},
        {0x20 | 0x4, false, ""},
    };
    auto view = OpenAnalysis();
    ASSERT_TRUE(view);
    auto element = Element("PHYS/TAG_DESC");
    ASSERT_TRUE(element);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        ClearAllFlags();
        element->StatusFlags(c.flags);
        view->WriteAnalysisFile();
        EXPECT_EQ(view->ErrorFlag(), c.listed);
        const std::string expected = c.listed ? "Surface Label = " + element->Label + CRLF +
                                                    "Internal Name = PHYS/TAG_DESC" + CRLF + c.codeLine +
                                                    CRLF + CRLF
                                              : std::string();
        EXPECT_EQ(view->ErrorText(), expected);
    }
}

TEST_F(AnalysisTest, ErrorsLeadToTheRedListAndASecondRunStartsAfresh) {
    ClearAllFlags();
    Element("PHYS/TAG_DESC")->StatusFlags(8192);
    Element("PHYS/DIAGNOSIS")->StatusFlags(0x100);
    auto view = OpenAnalysis();
    ASSERT_TRUE(view);
    for (int i = 0; i < 4; ++i) {
        Ok(*view);
    }
    EXPECT_EQ(view->IDDMethod_MethodState(), 4);
    EXPECT_EQ(view->Controls().Item("txt_window").ForeColor(), 255u);
    EXPECT_EQ(Progress(*view), 80.0f);
    EXPECT_EQ(WindowText(*view), Text("txt_analysis_state_4") + CRLF + CRLF + view->ErrorText());
    EXPECT_NE(view->ErrorText().find("Internal Name = PHYS/DIAGNOSIS"), std::string::npos);
    Ok(*view);
    EXPECT_EQ(view->IDDMethod_MethodState(), 0);
    EXPECT_EQ(view->Controls().Item("txt_window").ForeColor(), 0u);
    // The list stays until the next report is written.
    EXPECT_TRUE(view->ErrorFlag());

    ClearAllFlags();
    Element("PHYS/TAG_DESC")->TransientValue = com::Variant(std::string("second run"));
    for (int i = 0; i < 4; ++i) {
        Ok(*view);
    }
    EXPECT_EQ(view->IDDMethod_MethodState(), 5);
    EXPECT_FALSE(view->ErrorFlag());
    EXPECT_EQ(view->ErrorText(), "");
    EXPECT_NE(Report().find("TransientValue = second run"), std::string::npos);
}

TEST_F(AnalysisTest, CancelWorksOnlyBeforeTheReportIsWritten) {
    auto view = OpenAnalysis();
    ASSERT_TRUE(view);
    Ok(*view);
    Ok(*view);
    ASSERT_EQ(view->IDDMethod_MethodState(), 2);
    Cancel(*view);
    EXPECT_EQ(view->IDDMethod_MethodState(), 0);
    EXPECT_FALSE(State->IsMethodRunning);
    EXPECT_FALSE(std::filesystem::exists(ReportPath()));

    for (int i = 0; i < 3; ++i) {
        Ok(*view);
    }
    ASSERT_EQ(view->IDDMethod_MethodState(), 3);
    Cancel(*view); // disabled: the click does not reach the view
    EXPECT_EQ(view->IDDMethod_MethodState(), 3);
    view->cmdCancel_Click(); // and the state table ignores it as well
    EXPECT_EQ(view->IDDMethod_MethodState(), 3);
}

TEST_F(AnalysisTest, ALowUserLevelOnlyShowsTheRefusal) {
    Context->User().UserLevel = 1;
    auto view = OpenAnalysis();
    ASSERT_TRUE(view);
    Ok(*view);
    EXPECT_EQ(Prompts(), std::vector<std::string>{Text("error_user_level_too_low") + " / 48"});
    EXPECT_EQ(view->IDDMethod_MethodState(), 0);
    EXPECT_FALSE(State->IsMethodRunning);
}

// A report that cannot be written must not look written: the view stays in state 2, the flag held.
TEST_F(AnalysisTest, AReportThatCannotBeWrittenLeavesTheViewInState2) {
    std::filesystem::create_directories(ReportPath()); // a folder where the file should go
    auto view = OpenAnalysis();
    ASSERT_TRUE(view);
    EXPECT_THROW(view->WriteAnalysisFile(), com::ComError);
    Ok(*view);
    Ok(*view);
    const std::string text = WindowText(*view);
    Ok(*view);
    EXPECT_EQ(view->IDDMethod_MethodState(), 2);
    EXPECT_EQ(WindowText(*view), text);
    EXPECT_TRUE(CancelEnabled(*view));
    Cancel(*view);
    EXPECT_EQ(view->IDDMethod_MethodState(), 0);
    EXPECT_FALSE(State->IsMethodRunning);
}

} // namespace
} // namespace methods
