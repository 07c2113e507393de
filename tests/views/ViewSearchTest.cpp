// The view search: the walkers over nested views, control paths, the pending jump and the search records.
#include "views/framework/ViewSearch.h"

#include "SearchTestSupport.h"
#include "datamodel/ModelBuild.h"
#include "dtm/clsFunctionMan.h"
#include "platform/controls/ctlParameter.h"
#include "platform/runtime/DTMContext.h"
#include "platform/ui/StdControls.h"
#include "views/framework/clsSearchItem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using views::SearchItems;
using views::searchtest::SearchPage;
namespace ui = platform::ui;

// A block page: a label, a frame with two members of a parameter-control array, a single parameter
// control, a button and a tab strip.
constexpr const char* PageDesign = R"(<view name="ctlTestBlock" width="4000" height="3000">
  <Label name="lblTitle" left="0" top="0" width="2000" height="255" caption="Title"/>
  <Frame name="frmOut" left="0" top="300" width="3000" height="1500" caption="Out">
    <ctlParameter name="ctlParameter" index="0" left="120" top="240" width="2500" height="315"
                  parametertag="FUNC/1/AI/OUT/Value"/>
    <ctlParameter name="ctlParameter" index="3" left="120" top="600" width="2500" height="315"
                  parametertag="PHYS/TAG_DESC"/>
  </Frame>
  <ctlParameter name="ctlSerial" left="0" top="2000" width="2500" height="315" parametertag="PHYS/TAG_DESC"/>
  <CommandButton name="cmdReset" left="0" top="2400" width="1000" height="375" caption="Reset"/>
</view>)";

// A host with two pages, a control array of two more pages (which name the same paths), its own
// controls of every caption kind, a tab strip and controls that give no item.
constexpr const char* HostDesign = R"(<view name="ctlTestHost" width="9000" height="6000">
  <Label name="lblHost" left="0" top="0" width="2000" height="255" caption="Host"/>
  <ctlTestBlock name="Physical" left="0" top="300" width="4000" height="3000"/>
  <ctlTestBlock name="Transducer" left="4500" top="300" width="4000" height="3000"/>
  <ctlTestBlock name="Twin" index="0" left="0" top="3400" width="1000" height="1000"/>
  <ctlTestBlock name="Twin" index="1" left="1000" top="3400" width="1000" height="1000"/>
  <ctlParameter name="ctlTag" left="0" top="4500" width="2500" height="315" parametertag="PHYS/TAG_DESC"/>
  <Frame name="frmMode" left="3000" top="4500" width="3000" height="900" caption="Mode">
    <OptionButton name="optMode" index="0" left="120" top="240" width="1200" height="255" caption="A"/>
    <OptionButton name="optMode" index="1" left="1500" top="240" width="1200" height="255" caption="B"/>
  </Frame>
  <CheckBox name="chkAll" left="6500" top="4500" width="1500" height="255" caption="All"/>
  <CommandButton name="cmdApply" left="6500" top="4900" width="1000" height="375" caption="Apply"/>
  <TabStrip name="TabStrip" left="0" top="5400" width="3000" height="500">
    <Tab key="k1" caption="One"/>
    <Tab key="k2" caption="Two"/>
  </TabStrip>
  <TextBox name="txtNote" left="3500" top="5400" width="2000" height="315"/>
  <Timer name="tmrCycle" interval="0"/>
  <Menu name="mnuContext" caption="Context"/>
</view>)";

class ViewSearchTest : public ::testing::Test {
protected:
    ViewSearchTest() {
        m_SavedBlockCount = datamodel::FunctionBlockCount;
        datamodel::FunctionBlockCount = 3;
        m_Kinds.AddPage("ctlTestBlock", PageDesign);
        m_Kinds.AddPage("ctlTestHost", HostDesign);
        host = m_Kinds.Make("ctlTestHost");
    }
    ~ViewSearchTest() override { datamodel::FunctionBlockCount = m_SavedBlockCount; }

    std::shared_ptr<SearchPage> Page(const std::string& name) const {
        return host->Get<ui::Extender>(name).ObjectAs<SearchPage>();
    }
    static std::vector<std::string> Paths(const SearchItems& items) {
        std::vector<std::string> paths;
        for (const auto& item : items) {
            paths.push_back(item->Pfad);
        }
        return paths;
    }

    views::searchtest::SearchKinds m_Kinds;
    std::shared_ptr<SearchPage> host;
    int16_t m_SavedBlockCount = 0;
};

TEST_F(ViewSearchTest, FindsNestedHitsFirstThenOwnAndDropsPathsAlreadyFound) {
    const SearchItems found = host->IPrivateNavigation_FindParameters("PHYS/TAG_DESC", "ctlTestHost");
    // The two members of the Twin array name the same paths: the second's are dropped.
    EXPECT_EQ(Paths(found),
              (std::vector<std::string>{
                  "ctlTestHost.Physical.ctlParameter.3", "ctlTestHost.Physical.ctlSerial",
                  "ctlTestHost.Transducer.ctlParameter.3", "ctlTestHost.Transducer.ctlSerial",
                  "ctlTestHost.Twin.ctlParameter.3", "ctlTestHost.Twin.ctlSerial", "ctlTestHost.ctlTag"}));
    // Keyed by the path; only the path is filled.
    ASSERT_TRUE(found.Exists("ctlTestHost.ctlTag"));
    const auto& item = *found.Item("ctlTestHost.ctlTag");
    EXPECT_TRUE(item.Name.empty() && item.Label.empty() && item.ToolTip.empty() && item.Help.empty() &&
                item.EnumLst.empty() && item.ItemType.empty() && item.DictKey.empty());
}

TEST_F(ViewSearchTest, TopLevelResultsStartWithAnEmptyComponent) {
    const SearchItems found = host->IPrivateNavigation_FindParameters("FUNC/1/AI/OUT/Value", "");
    EXPECT_EQ(Paths(found), (std::vector<std::string>{".Physical.ctlParameter.0",
                                                      ".Transducer.ctlParameter.0", ".Twin.ctlParameter.0"}));
}

TEST_F(ViewSearchTest, TagMatchIsExact) {
    EXPECT_EQ(host->IPrivateNavigation_FindParameters("phys/tag_desc", "h").Count(), 0);
    EXPECT_EQ(host->IPrivateNavigation_FindParameters("PHYS/TAG", "h").Count(), 0);
}

TEST_F(ViewSearchTest, InitControlNamesTheBlockByTheLinksIndex) {
    struct Case {
        const char* tag;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"FUNC/2/TOT/PRESET_TOT", "FUNC/%d/TOT/PRESET_TOT"},
        {"TRANS/1/FlowVarAr/ST_REV", "TRANS/%d/FlowVarAr/ST_REV"},
        {"PHYS/TAG_DESC", "PHYS/TAG_DESC"},
        {"FUNC/4/AI/OUT", "FUNC/4/AI/OUT"},   // beyond the block count
        {"FUNC/13/AI/OUT", "FUNC/13/AI/OUT"}, // "/1" without its "/" after it
        {"A/1/B/3/C", "A/%d/B/%d/C"},         // every occurrence
        {"FUNC/%d/AI/OUT", "FUNC/%d/AI/OUT"},
    };
    auto parameter = host->Get<ui::Extender>("ctlTag").ObjectAs<platform::controls::ctlParameter>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        parameter->parameterTag(c.tag);
        host->IPrivateNavigation_InitControl(platform::com::Variant());
        EXPECT_EQ(parameter->parameterTag(), c.expected);
        // A second call finds nothing more to replace.
        host->IPrivateNavigation_InitControl(platform::com::Variant());
        EXPECT_EQ(parameter->parameterTag(), c.expected);
    }
}

TEST_F(ViewSearchTest, AfterInitControlATagIsFoundOnlyInItsGeneralForm) {
    host->IPrivateNavigation_InitControl(platform::com::Variant());
    EXPECT_EQ(host->IPrivateNavigation_FindParameters("FUNC/1/AI/OUT/Value", "h").Count(), 0);
    // The nested pages were prepared too.
    EXPECT_EQ(Paths(host->IPrivateNavigation_FindParameters("FUNC/%d/AI/OUT/Value", "h")),
              (std::vector<std::string>{"h.Physical.ctlParameter.0", "h.Transducer.ctlParameter.0",
                                        "h.Twin.ctlParameter.0"}));
}

TEST_F(ViewSearchTest, DictKeysOfCaptionControlsAndTabs) {
    const SearchItems keys = host->IPrivateNavigation_GetDictKeys("h");
    struct Expected {
        const char* pfad;
        const char* itemType;
        const char* dictKey;
    };
    const std::vector<Expected> expected = {
        {"h.Physical.lblTitle", "key_Label", "ctlTestBlock_lblTitle"},
        {"h.Physical.frmOut", "key_Frame", "ctlTestBlock_frmOut"},
        {"h.Physical.cmdReset", "key_CommandButton", "ctlTestBlock_cmdReset"},
        {"h.Transducer.lblTitle", "key_Label", "ctlTestBlock_lblTitle"},
        {"h.Transducer.frmOut", "key_Frame", "ctlTestBlock_frmOut"},
        {"h.Transducer.cmdReset", "key_CommandButton", "ctlTestBlock_cmdReset"},
        {"h.Twin.lblTitle", "key_Label", "ctlTestBlock_lblTitle"},
        {"h.Twin.frmOut", "key_Frame", "ctlTestBlock_frmOut"},
        {"h.Twin.cmdReset", "key_CommandButton", "ctlTestBlock_cmdReset"},
        {"h.lblHost", "key_Label", "ctlTestHost_lblHost"},
        {"h.frmMode", "key_Frame", "ctlTestHost_frmMode"},
        {"h.optMode.0", "key_OptionButton", "ctlTestHost_optMode_0"},
        {"h.optMode.1", "key_OptionButton", "ctlTestHost_optMode_1"},
        {"h.chkAll", "key_CheckBox", "ctlTestHost_chkAll"},
        {"h.cmdApply", "key_CommandButton", "ctlTestHost_cmdApply"},
        {"h.TabStrip.1", "key_TabStrip", "ctlTestHost_TabStrip.1"},
        {"h.TabStrip.2", "key_TabStrip", "ctlTestHost_TabStrip.2"},
        {"h.mnuContext", "key_Menu", "ctlTestHost_mnuContext"},
    };
    ASSERT_EQ(keys.Count(), static_cast<int32_t>(expected.size())) << ::testing::PrintToString(Paths(keys));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& item = *keys.Item(static_cast<int32_t>(i + 1));
        EXPECT_EQ(item.Pfad, expected[i].pfad);
        EXPECT_EQ(item.ItemType, expected[i].itemType);
        EXPECT_EQ(item.DictKey, expected[i].dictKey);
        EXPECT_TRUE(keys.Exists(expected[i].pfad));
    }
}

TEST_F(ViewSearchTest, GetParametersGivesTheControlsNestedFirstWithoutKeys) {
    const auto parameters = host->IPrivateNavigation_GetParameters("ignored");
    // Three of each page (all four pages, the twins included), then the host's own.
    ASSERT_EQ(parameters.Count(), 13);
    EXPECT_EQ(parameters.Item(13).get(), &host->Controls().Item("ctlTag"));
    EXPECT_EQ(parameters.Item(1).get(), &Page("Physical")->Controls().Item("ctlParameter", 0));
    for (int32_t i = 1; i <= parameters.Count(); ++i) {
        EXPECT_FALSE(parameters.KeyOf(i).has_value());
        const auto extender = std::dynamic_pointer_cast<ui::Extender>(parameters.Item(i));
        ASSERT_TRUE(extender);
        EXPECT_TRUE(extender->ObjectAs<platform::controls::ctlParameter>());
    }
}

// ---- control paths and jumps ----------------------------------------------------------------------

class ViewSearchJumpTest : public ViewSearchTest {
protected:
    ViewSearchJumpTest() {
        functions = std::make_shared<dtm::clsFunctionMan>();
        context = std::make_shared<platform::runtime::DTMContext>();
        context->RegisterParts({}, nullptr, nullptr, functions);
        host->context = context;
    }

    std::shared_ptr<dtm::clsFunctionMan> functions;
    std::shared_ptr<platform::runtime::DTMContext> context;
};

TEST_F(ViewSearchJumpTest, TakeControlPath) {
    struct Case {
        const char* path;
        const char* ctlName;
        const char* pending;
        bool withContext;
        bool taken;
        const char* pathAfter;
        const char* pendingAfter;
    };
    const std::vector<Case> cases = {
        {"view.ctl.3", "view", "", true, true, "ctl.3", ""},
        {"other.ctl.3", "view", "x.y", true, false, "other.ctl.3", "x.y"},
        {"View.ctl", "view", "", true, false, "View.ctl", ""}, // names compare exactly
        {"", "", ".ctl.3", true, true, "ctl.3", ""},           // pending for the next view shown
        {"", "", "ctlProfilViewDyn.pane.ctl", true, false, "", "ctlProfilViewDyn.pane.ctl"},
        {"", "ctlProfilViewDyn", "ctlProfilViewDyn.pane.ctl", true, true, "pane.ctl", ""},
        {"", "", ".ctl.3", false, false, "", ".ctl.3"}, // without a context nothing pending is taken
        {"", "", "", true, false, "", ""},
        {"view", "view", "", true, false, "view", ""}, // no "." : nothing inside the view is named
        {"", "view", "view", true, false, "", "view"}, // and a pending one stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " | " + c.ctlName + " | " + c.pending);
        functions->ControlPfad = c.pending;
        std::string path = c.path;
        EXPECT_EQ(views::NavTakeControlPath(c.withContext ? context.get() : nullptr, c.ctlName, path),
                  c.taken);
        EXPECT_EQ(path, c.pathAfter);
        EXPECT_EQ(functions->ControlPfad, c.pendingAfter);
    }
}

TEST_F(ViewSearchJumpTest, PendingPathIsTakenByTheNextTopLevelViewShown) {
    functions->ControlPfad = ".Physical.ctlParameter.3";
    EXPECT_TRUE(host->IPrivateNavigation_ShowControl("", ""));
    EXPECT_TRUE(functions->ControlPfad.empty());
    // The page followed the rest of the path to its control and gave it the focus.
    const auto page = Page("Physical");
    ASSERT_EQ(page->shown.size(), 1u);
    EXPECT_EQ(page->shown[0], &page->Controls().Item("ctlParameter", 3));
    EXPECT_TRUE(page->Controls().Item("ctlParameter", 3).HasFocus());
}

TEST_F(ViewSearchJumpTest, PathForAnotherViewLeavesThePendingJump) {
    functions->ControlPfad = "ctlOther.ctlTag";
    EXPECT_FALSE(host->IPrivateNavigation_ShowControl("", ""));
    EXPECT_FALSE(host->IPrivateNavigation_ShowControl("ctlOther.ctlTag", "h"));
    EXPECT_EQ(functions->ControlPfad, "ctlOther.ctlTag");
}

TEST_F(ViewSearchJumpTest, ShowControlPaths) {
    struct Case {
        const char* path; // below the host, without the host's name
        bool result;
        const char* foundName; // the control found in the host ("" none)
    };
    const std::vector<Case> cases = {
        {"optMode.1", true, "optMode"},                // a member of a control array by its index
        {"ctlTag", true, "ctlTag"},                    // a single control
        {"TabStrip.2", true, "TabStrip"},              // a tab number stops at the strip
        {"nothing", true, ""},                         // a leaf need not exist
        {"optMode.7", true, ""},                       // nor the member
        {"Physical.ctlParameter.3", true, "Physical"}, // three components descend
        {"lblHost.ctl", false, ""},                    // into a control that is no nested view
        {"Missing.ctl.3", false, ""},
        {"Physical.nothing", true, "Physical"}, // the page's leaf need not exist either
        {"Physical.nothing.4.5", false, ""},    // but a path further down needs its views
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ui::Control* found = nullptr;
        EXPECT_EQ(views::NavShowControl(c.path, host->Controls(), found), c.result);
        if (*c.foundName == '\0') {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->Name(), c.foundName);
        }
    }
}

TEST_F(ViewSearchJumpTest, LeafGetsTheFocusWhenItsKindTakesIt) {
    ui::Control* found = nullptr;
    ASSERT_TRUE(views::NavShowControl("optMode.1", host->Controls(), found));
    EXPECT_EQ(found, &host->Controls().Item("optMode", 1));
    EXPECT_TRUE(found->HasFocus());

    // A label is found but takes no focus; a hidden button is found all the same.
    ASSERT_TRUE(views::NavShowControl("lblHost", host->Controls(), found));
    EXPECT_EQ(found, &host->Controls().Item("lblHost"));
    EXPECT_TRUE(host->Controls().Item("optMode", 1).HasFocus());
    host->Controls().Item("cmdApply").Visible(false);
    ASSERT_TRUE(views::NavShowControl("cmdApply", host->Controls(), found));
    EXPECT_EQ(found, &host->Controls().Item("cmdApply"));
    EXPECT_FALSE(found->HasFocus());
}

TEST(SearchItemTest, AddKeepsTheFirstItemOfAPath) {
    SearchItems items;
    EXPECT_TRUE(views::AddSearchItem(items, views::NewSearchItem("key_Label", "k1", "v.lbl")));
    EXPECT_FALSE(views::AddSearchItem(items, views::NewSearchItem("key_Frame", "k2", "v.lbl")));
    EXPECT_FALSE(views::AddSearchItem(items, nullptr));
    ASSERT_EQ(items.Count(), 1);
    EXPECT_EQ(items.Item("v.lbl")->DictKey, "k1");
}

} // namespace
