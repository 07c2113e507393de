#include "platform/ui/ViewDesign.h"

#include "UiTestSupport.h"
#include "platform/loop/ManualLoop.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/StdControls.h"

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace platform::ui {
namespace {

using test::RecordingControl;

std::string ReadDesign(const std::string& relative) {
    std::ifstream in(test::DesignPath(relative), std::ios::binary);
    EXPECT_TRUE(in) << relative;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class DesignLoaderTest : public ::testing::Test {
protected:
    loop::ManualLoop m_Loop;
    loop::ScopedCurrentLoop m_CurrentLoop{m_Loop};
    std::shared_ptr<std::vector<std::string>> m_Log = std::make_shared<std::vector<std::string>>();
    KindRegistry m_Kinds = test::TestKinds(m_Log);
    test::InstallFolderScope m_Install;
};

// ---- the lint over the sample designs ----------------------------------------------------------------

class GoodDesignTest : public DesignLoaderTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(GoodDesignTest, ParsesLintsAndLoadsWithoutIssues) {
    const std::string text = ReadDesign(std::string("good/") + GetParam());
    EXPECT_EQ(FormatIssues(LintDesignText(text, m_Kinds)), "");
    RecordingControl view("view", m_Log);
    EXPECT_NO_THROW(LoadDesign(view, text, m_Kinds));
}

INSTANTIATE_TEST_SUITE_P(Samples, GoodDesignTest,
                         ::testing::Values("ctlFuncLimits.design.xml", "ctlAllKinds.design.xml",
                                           "ctlStacked.design.xml"));

struct BadDesign {
    const char* file;
    const char* where;   // the place the reported problem names
    const char* message; // a part of the message
};

class BadDesignTest : public DesignLoaderTest, public ::testing::WithParamInterface<BadDesign> {};

TEST_P(BadDesignTest, IsReportedAndRefusedByTheLoader) {
    const BadDesign& bad = GetParam();
    const std::string text = ReadDesign(std::string("bad/") + bad.file + ".design.xml");
    const std::vector<DesignIssue> issues = LintDesignText(text, m_Kinds);
    ASSERT_FALSE(issues.empty());
    bool found = false;
    for (const DesignIssue& issue : issues) {
        found = found || (issue.where == bad.where && issue.message.find(bad.message) != std::string::npos);
    }
    EXPECT_TRUE(found) << FormatIssues(issues);

    RecordingControl view("view", m_Log);
    try {
        LoadDesign(view, text, m_Kinds);
        FAIL() << "loaded";
    } catch (const com::ComError& error) {
        EXPECT_EQ(error.Number(), errDesign);
        EXPECT_NE(error.Description().find(bad.message), std::string::npos) << error.Description();
    }
    EXPECT_EQ(view.Controls().Count(), 0); // nothing half-built
}

INSTANTIATE_TEST_SUITE_P(
    Samples, BadDesignTest,
    ::testing::Values(
        BadDesign{"UnknownKind", "view", "unknown control kind or element <Lable>"},
        BadDesign{"UnknownAttribute", "ctlParameter p(0)", "unknown attribute 'unitwith'"},
        BadDesign{"DuplicateIndex", "ctlParameter p(1)", "(name, index) is not unique"},
        BadDesign{"ArrayOfTwoKinds", "CommandButton x(1)", "used by a Label as well"},
        BadDesign{"ArrayAndSingle", "Label x", "shares its name with a control array"},
        BadDesign{"DuplicateName", "Label X", "the name is not unique"},
        BadDesign{"ControlInLabel", "CommandButton cmd", "cannot hold controls"},
        BadDesign{"ControlInUserControl", "Label lbl", "cannot hold controls"},
        BadDesign{"BadControlType", "ctlParameter p", "'controltype' = 2 is not an allowed value"},
        BadDesign{"DefaultsBadControlType", "ctlParameter p", "'controltype' = 7 is not an allowed value"},
        BadDesign{"DuplicateTab", "CommandButton b", "tab index 1 is also used by Label a"},
        BadDesign{"NotXml", "view", "not well-formed XML at line 1"},
        BadDesign{"WrongRoot", "view", "the root element is <form>"},
        BadDesign{"NoSize", "view", "needs width and height"},
        BadDesign{"BadNumber", "Label a", "'left' has the bad value \"12px\""},
        BadDesign{"NegativeIndex", "Label a", "index \"-1\" is no whole number"},
        BadDesign{"NoName", "Label (unnamed)", "a control needs a name"},
        BadDesign{"UnknownItemAttribute", "TabStrip ts", "<Tab> has the unknown attribute 'captoin'"},
        BadDesign{"DuplicateTabKey", "TabStrip ts", "key \"A\" is not unique"},
        BadDesign{"ItemOnWrongKind", "Label l", "unknown control kind or element <Tab>"},
        BadDesign{"PictureOutsideFolder", "PictureBox p", "'picture' has the bad value"},
        BadDesign{"DefaultsUnknownKind", "view", "the unknown kind 'ctlNothing'"},
        BadDesign{"UnknownPropertyKey", "ctlNavigation n", "unknown attribute 'treestructur'"},
        BadDesign{"StrayText", "view", "unexpected text \"oops\""}),
    [](const ::testing::TestParamInfo<BadDesign>& info) { return std::string(info.param.file); });

TEST_F(DesignLoaderTest, AllIssuesOfOneDesignAreReportedTogether) {
    const auto issues = LintDesignText(R"(<view name="v" width="1" height="1">
        <Label name="a" colour="1"/><Lable name="b"/><ctlParameter name="p" controltype="9"/></view>)",
                                       m_Kinds);
    EXPECT_EQ(issues.size(), 3u) << FormatIssues(issues);
}

TEST_F(DesignLoaderTest, TheExtraCheckSeesEveryControl) {
    std::vector<std::string> seen;
    const auto issues =
        LintDesignText(ReadDesign("good/ctlFuncLimits.design.xml"), m_Kinds,
                       [&](const ViewDesign&, const ControlDesign& control, std::vector<DesignIssue>& out) {
                           if (control.props.Contains("parametertag")) {
                               seen.push_back(com::CStr(control.props.ReadProperty("parametertag")));
                           }
                           if (control.index == 4) {
                               out.push_back({"x", "tag unknown"});
                           }
                       });
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[2], "FUNC/%d/%ch/ALARM_HYS"); // document order
    ASSERT_EQ(issues.size(), 1u);
    EXPECT_EQ(issues[0].message, "tag unknown");
}

// ---- the parsed design -----------------------------------------------------------------------------------

TEST_F(DesignLoaderTest, DefaultsFillOnlyWhatAControlLeavesOutAndAbsentStaysAbsent) {
    const DesignParseResult parsed = ParseDesign(R"(<view name="v" width="100" height="50">
        <defaults kind="ctlParameter" height="315" controltype="1"/>
        <ctlParameter name="p" index="0" controltype="5"/>
        <Frame name="f">
          <defaults kind="ctlParameter" height="400"/>
          <ctlParameter name="p" index="1"/>
        </Frame>
        <ctlParameter name="p" index="2"/>
        <Label name="l"/>
      </view>)",
                                                 m_Kinds);
    ASSERT_EQ(FormatIssues(parsed.issues), "");
    const auto& c = parsed.design.controls;
    ASSERT_EQ(c.size(), 5u);
    EXPECT_EQ(c[0].height, 315.0f);
    EXPECT_EQ(c[0].props.ReadProperty("controltype"), com::Variant(int16_t{5}));
    EXPECT_EQ(c[2].height, 400.0f); // the frame's defaults override the view's inside the frame
    EXPECT_EQ(c[2].props.ReadProperty("controltype"), com::Variant(int16_t{1}));
    EXPECT_EQ(c[2].parent, 1);
    EXPECT_EQ(c[3].height, 315.0f);                 // and end with the frame
    EXPECT_FALSE(c[3].props.Contains("unitwidth")); // "not stored"
    EXPECT_FALSE(c[4].height.has_value());
    EXPECT_FALSE(c[4].index.has_value());
}

TEST_F(DesignLoaderTest, ValuesKeepTheirTypeQuotesAndCData) {
    const DesignParseResult parsed = ParseDesign(ReadDesign("good/ctlFuncLimits.design.xml"), m_Kinds);
    const ControlDesign& hiHi = parsed.design.controls[5];
    EXPECT_EQ(hiHi.index, int16_t{2});
    EXPECT_EQ(hiHi.props.ReadProperty("valueformat"), com::Variant("\"0.0\""));
    EXPECT_EQ(hiHi.props.ReadProperty("labelwidth"), com::Variant(int32_t{-49}));

    const DesignParseResult all = ParseDesign(ReadDesign("good/ctlAllKinds.design.xml"), m_Kinds);
    const ControlDesign& nav = all.design.controls.back();
    EXPECT_EQ(
        nav.props.ReadProperty("treestructure"),
        com::Variant(
            R"(<treeview><node caption="Device &amp; more" progid="RX38T906_4_02.ctlIdent"/></treeview>)"));
    EXPECT_NE(DumpDesign(all.design).find("Panel key=\"pnlDiagnosis\""), std::string::npos);
}

TEST(PropertyTextTest, ReadsEachTypeAndRefusesTheRest) {
    struct Case {
        PropType type;
        const char* text;
        std::optional<com::Variant> expected;
    };
    const Case cases[] = {
        {PropType::Boolean, "True", com::Variant(true)},
        {PropType::Boolean, "-1", com::Variant(true)},
        {PropType::Boolean, "0", com::Variant(false)},
        {PropType::Boolean, "yes", std::nullopt},
        {PropType::Integer, "-32768", com::Variant(int16_t{-32768})},
        {PropType::Integer, "32768", std::nullopt},
        {PropType::Integer, "1.5", std::nullopt},
        {PropType::Long, "&HFF", com::Variant(int32_t{255})},
        {PropType::Long, "2147483648", std::nullopt},
        {PropType::Color, "&H8000000F&", com::Variant(static_cast<int32_t>(0x8000000F))},
        {PropType::Color, "0x80000005", com::Variant(static_cast<int32_t>(0x80000005))},
        {PropType::Color, "-1", std::nullopt},
        {PropType::Single, "8.25", com::Variant(8.25f)},
        {PropType::Single, "8,25", std::nullopt},
        {PropType::Picture, "Resources/mw.ico", com::Variant("Resources/mw.ico")},
        {PropType::Picture, "/etc/passwd", std::nullopt},
        {PropType::Picture, "Resources/../../x", std::nullopt},
        {PropType::Picture, "Resources\\mw.ico", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParsePropertyText(c.type, c.text), c.expected) << c.text;
    }
}

// ---- the built control tree
// ---------------------------------------------------------------------------------

TEST_F(DesignLoaderTest, BuildsTheTreeInDocumentOrderWithRelativeGeometry) {
    RecordingControl view("ctlFuncLimits", m_Log);
    LoadDesign(view, ReadDesign("good/ctlFuncLimits.design.xml"), m_Kinds);

    EXPECT_EQ(view.ScaleWidth(), 5010.0f);
    EXPECT_EQ(view.DesignHeight(), 3210.0f);
    std::vector<std::string> order;
    for (const ControlPtr& control : view.Controls()) {
        order.push_back(control->Name() + (control->IsArrayMember() ? std::to_string(control->Index()) : ""));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"lblBlockName", "frmOutLimits", "ctlParameter0",
                                               "ctlParameter1", "ctlParameter4", "ctlParameter2",
                                               "ctlParameter3", "ctlParamHelp1", "ctlParamSite1"}));
    Extender& hiHi = view.Get<Extender>("ctlParameter", 2);
    EXPECT_EQ(hiHi.Container(), &view.Get<Frame>("frmOutLimits"));
    EXPECT_EQ(hiHi.Top(), 1320.0f);
    EXPECT_EQ(hiHi.ViewTop(), 1740.0f);
    EXPECT_EQ(hiHi.Height(), 315.0f);
    EXPECT_EQ(hiHi.TabIndex(), 4);
    auto inner = hiHi.ObjectAs<RecordingControl>();
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->ScaleWidth(), 4095.0f);
    EXPECT_EQ(inner->readBag.ReadProperty("parametertag"), com::Variant("FUNC/%d/%ch/HI_HI_LIM"));
    EXPECT_EQ(inner->readBag.ReadProperty("controltype"), com::Variant(int16_t{1}));
    EXPECT_FALSE(inner->readBag.Contains("unitwidth"));

    // A sited control is initialised, reads its bag, then gets its size.
    const std::vector<std::string> firstThree(m_Log->begin(), m_Log->begin() + 3);
    EXPECT_EQ(firstThree, (std::vector<std::string>{"ctlParameter:Initialize", "ctlParameter:ReadProperties",
                                                    "ctlParameter:Resize 4095x315"}));

    Label& title = view.Get<Label>("lblBlockName");
    EXPECT_TRUE(title.GetFont().bold);
    EXPECT_EQ(title.Width(), TextWidth("lblBlockName", title.GetFont())); // autosize
    EXPECT_THROW(view.Get<Label>("frmOutLimits"), com::ComError);
}

TEST_F(DesignLoaderTest, BuildsEveryKindWithItsPropertiesAndItems) {
    RecordingControl view("ctlAllKinds", m_Log);
    LoadDesign(view, ReadDesign("good/ctlAllKinds.design.xml"), m_Kinds);

    EXPECT_EQ(view.Get<CheckBox>("chkCycle").Value(), vbChecked);
    EXPECT_EQ(view.Get<CheckBox>("chkCycle").BackColor(), vbButtonFace);
    EXPECT_TRUE(view.Get<OptionButton>("optMode", 0).Value());
    EXPECT_EQ(view.Get<TextBox>("txtLog").Text(), "first line");
    EXPECT_TRUE(view.Get<TextBox>("txtLog").MultiLine());
    EXPECT_EQ(view.Get<ComboBox>("cboUnit").ListCount(), 2);
    EXPECT_EQ(view.Get<ComboBox>("cboUnit").ItemData(1), 1351);
    EXPECT_EQ(view.Get<VScrollBar>("VScroll").LargeChange(), 100);
    EXPECT_EQ(view.Get<Timer>("tmrCycle").Interval(), 500);
    EXPECT_FALSE(view.Get<Timer>("tmrCycle").Enabled());
    TabStrip& tabs = view.Get<TabStrip>("TabStrip");
    ASSERT_EQ(tabs.Tabs().Count(), 3);
    EXPECT_EQ(tabs.Tabs().Item("ctlProfilFunctionBlockAI1")->Caption(), "AI 1");
    EXPECT_EQ(tabs.SelectedItem()->Index(), 1);
    StatusBar& bar = view.Get<StatusBar>("stbar");
    EXPECT_EQ(bar.PanelLeft("pnlParamChange"), 3500.0f); // the hidden diagnosis panel takes no room
    ImageList& images = view.Get<ImageList>("imgList");
    EXPECT_EQ(images.ImageWidth(), 16);
    EXPECT_EQ(images.ImageWidthTwips(), 240.0f);
    EXPECT_EQ(view.Get<ProgressBar>("prgUpload").Value(), 50.0f);
    EXPECT_EQ(view.Get<Menu>("mnuContext").ItemCount(), 2);
    PictureBox& picture = view.Get<PictureBox>("picDevice");
    ASSERT_TRUE(picture.Picture());
    EXPECT_EQ(picture.Picture()->WidthPixels(), 16);
    EXPECT_EQ(view.Get<Label>("lblOnPicture").Container(), &picture);
    EXPECT_EQ(view.Get<Label>("lblOnPicture").ViewLeft(), 120.0f + 1800.0f + 60.0f);
    auto nav = view.Get<Extender>("ctlNavigation1").ObjectAs<RecordingControl>();
    EXPECT_NE(com::CStr(nav->readBag.ReadProperty("treestructure")).find("ctlIdent"), std::string::npos);

    // One registry serves late-bound access too.
    EXPECT_EQ(GetControlProperty(view.Get<VScrollBar>("VScroll"), "Max", m_Kinds),
              com::Variant(int16_t{1000}));
    SetControlProperty(view.Get<Label>("lblTitle"), "Caption", "changed", m_Kinds);
    EXPECT_EQ(view.Get<Label>("lblTitle").Caption(), "changed");
    EXPECT_THROW(GetControlProperty(view.Get<Label>("lblTitle"), "Interval", m_Kinds), com::ComError);
}

TEST_F(DesignLoaderTest, AMissingPictureNamesTheControl) {
    RecordingControl view("v", m_Log);
    try {
        LoadDesign(
            view,
            R"(<view name="v" width="1" height="1"><PictureBox name="picX" picture="Resources/none.bmp"/></view>)",
            m_Kinds);
        FAIL();
    } catch (const com::ComError& error) {
        EXPECT_EQ(error.Number(), errDesign);
        EXPECT_NE(error.Description().find("PictureBox picX"), std::string::npos) << error.Description();
        EXPECT_NE(error.Description().find("error 53"), std::string::npos) << error.Description();
    }
}

TEST_F(DesignLoaderTest, KindsRegisteredFromAboveAreUsedAndReplaceable) {
    // Without the registration the kind is unknown ...
    EXPECT_FALSE(
        LintDesignText(
            R"(<view name="v" width="1" height="1"><ctlCycle name="c" automatedynamicicons="true"/></view>)",
            KindRegistry::WithBuiltins())
            .empty());
    // ... with it, its keys are known.
    m_Kinds.Register(UserControlKind("ctlCycle",
                                     [this] { return std::make_shared<RecordingControl>("ctlCycle", m_Log); },
                                     {DesignKey("AutomateDynamicIcons", PropType::Boolean)}));
    const char* design =
        R"(<view name="v" width="1" height="1"><ctlCycle name="c" automatedynamicicons="true"/></view>)";
    EXPECT_TRUE(LintDesignText(design, m_Kinds).empty());
    RecordingControl view("v", m_Log);
    LoadDesign(view, design, m_Kinds);
    // The bag carries the key under the spelling the kind declares.
    EXPECT_EQ(view.Get<Extender>("c").ObjectAs<RecordingControl>()->readBag.Names(),
              std::vector<std::string>{"AutomateDynamicIcons"});
}

} // namespace
} // namespace platform::ui
