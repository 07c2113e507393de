#include "platform/controls/NavigationControls.h"
#include "platform/controls/ctlNavigation.h"

#include "platform/com/ClassRegistry.h"
#include "platform/ui/UiTrace.h"
#include "platform/ui/ViewDesign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace platform::controls {
namespace {

using Log = std::vector<std::string>;

// A view made by ProgID: it logs its life cycle and has a design height, as a view with a design has.
class FakeView : public ui::UserControl {
public:
    FakeView(std::string className, std::shared_ptr<Log> log, float designHeight)
        : UserControl(std::move(className)), m_Log(std::move(log)) {
        SetDesignSize(4000, designHeight);
    }

protected:
    void UserControl_Initialize() override { m_Log->push_back(ClassName() + ":Initialize"); }
    void UserControl_InitProperties() override { m_Log->push_back(ClassName() + ":InitProperties"); }
    void UserControl_Terminate() override { m_Log->push_back(ClassName() + ":Terminate"); }

private:
    std::shared_ptr<Log> m_Log;
};

std::string Node(const std::string& key, const std::string& caption, const std::string& ctl, int functionId,
                 const std::string& showFlag, const std::string& children = {}) {
    return "<node key=\"" + key + "\" caption=\"" + caption + "\" ctl=\"" + ctl + "\" functionId=\"" +
           std::to_string(functionId) + "\" showFlag=\"" + showFlag + "\" enabledFlag=\"enabledMeChilds\"" +
           (children.empty() ? "/>" : ">" + children + "</node>");
}

const std::string P = "RX38T906_4_02.";

std::string Tree(const std::string& inputCaption = "$(func_input_ctrl_par)") {
    return "<?xml version=\"1.0\"?>\r\n<treeview>" +
           Node("Node0", "$(func_offline)", "", 1, "showFirstChild",
                Node("Node12", "$(func_ident)", P + "ctlFakeA", 16, "showMe") +
                    Node("Node15", "$(func_input)", P + "ctlFakeB", 17, "showAllChilds",
                         Node("Node16", inputCaption, P + "ctlFakeC", 18, "showMe") +
                             Node("Node17", "$(func_input_limits)", P + "ctlFakeA", 19, "showMe") +
                             Node("Node18", "folder", "", 20, "showFirstChild"))) +
           Node("Node3", "$(func_measure)", "", 24, "showFirstChild",
                Node("Node5", "$(func_measured_values)", P + "ctlFakeB", 4, "showAllChilds")) +
           Node("Node6", "$(func_add_functions)", "", 31, "showFirstChild",
                Node("Node31", "missing", P + "ctlMissing", 10, "showMe") +
                    Node("Node32", "not a view", P + "ctlNotAView", 11, "showMe")) +
           Node("Node7", "empty folder", "", 50, "showMe") + "</treeview>\r\n";
}

std::string Design() {
    return "<view name=\"ctlNavigationHost\" width=\"12000\" height=\"9000\">"
           "<ctlNavigation name=\"ctlNavigation1\" left=\"0\" top=\"0\" width=\"12000\" height=\"9000\""
           " panedevinfo.visible=\"false\" panedtminfo.title=\"DTM Info\""
           " ctldtminfo1.connectstatelabel=\"Verbindung\" stdtoolbarbutton6.tooltiptext=\"Manual\""
           " stdtoolbarbutton8.visible=\"true\" stdheadline.devicetypename=\"DeviceTypeName\""
           " cycle.interval=\"5000\" functionidsareunique=\"false\">"
           "<property key=\"treestructure\"><![CDATA[" +
           Tree() +
           "]]></property>"
           "</ctlNavigation>"
           "</view>";
}

// A host view with the navigation control from a design, fake views registered by ProgID, and a log
// of the control's events next to the views' life cycles.
class NavigationTest : public ::testing::Test {
protected:
    NavigationTest()
        : kinds(ui::KindRegistry::WithBuiltins()), log(std::make_shared<Log>()),
          host(std::make_shared<ui::UserControl>("ctlNavigationHost")),
          traces([this](const std::string& line) { traceLines.push_back(line); }) {
        RegisterNavigationControls(kinds, classes);
        for (const char* name : {"ctlFakeA", "ctlFakeB", "ctlFakeC"}) {
            std::string className = name;
            classes.Register(name,
                             [this, className] { return std::make_shared<FakeView>(className, log, 1000); });
        }
        classes.Register("ctlSeparator",
                         [this] { return std::make_shared<FakeView>("ctlSeparator", log, 300); });
        classes.Register("ctlNotAView", [] { return std::make_shared<com::Object>(); });

        host->SetKinds(&kinds);
        ui::LoadDesign(*host, Design(), kinds);
        host->ShowWindow();
        nav = host->Get<ui::Extender>("ctlNavigation1").ObjectAs<ctlNavigation>();

        nav->GetSeparatorProgId.Connect([this](std::string& progId) { progId = separatorProgId; });
        nav->ViewCreated.Connect([this](const std::shared_ptr<ui::Extender>& view, int32_t functionId) {
            const bool inViews = nav->Views().Exists(view->Name());
            log->push_back("created " + view->Name() + " " + std::to_string(functionId) +
                           (view->Visible() ? " shown" : " hidden") + (inViews ? " listed" : " unlisted"));
            if (onCreated) {
                onCreated(view, functionId);
            }
        });
        nav->ViewReleasing.Connect([this](const std::shared_ptr<ui::Extender>& view) {
            log->push_back("releasing " + view->Name() + (view->Parent() == nav.get() ? " hosted" : " gone"));
        });
    }
    ~NavigationTest() override { host->Terminate(); }

    NavTreeView& Tree() { return nav->NavigationPanes().devParameter().TreeView(); }
    std::vector<std::string> Created() const {
        std::vector<std::string> out;
        for (const std::string& line : *log) {
            if (line.rfind("created ", 0) == 0) {
                out.push_back(line.substr(8));
            }
        }
        return out;
    }
    std::vector<std::string> ViewNames() const {
        std::vector<std::string> names;
        for (const auto& view : nav->Views()) {
            names.push_back(view->Name());
        }
        return names;
    }
    int Separators() const {
        int count = 0;
        for (const auto& control : nav->Controls()) {
            count += control->TypeName() == "ctlSeparator" ? 1 : 0;
        }
        return count;
    }

    ui::KindRegistry kinds;
    com::ClassRegistry classes;
    std::shared_ptr<Log> log;
    std::shared_ptr<ui::UserControl> host;
    std::vector<std::string> traceLines;
    ui::ScopedTraceSink traces;
    std::shared_ptr<ctlNavigation> nav;
    std::string separatorProgId = "RX38T906_4_02.ctlSeparator";
    std::function<void(const std::shared_ptr<ui::Extender>&, int32_t)> onCreated;
};

TEST_F(NavigationTest, TheTreeAnswersTheDesignTreeBeforeAnyLoad) {
    // XML reading turns the CR LF inside the design's CDATA into LF.
    std::string designed = platform::controls::Tree();
    designed.erase(std::remove(designed.begin(), designed.end(), '\r'), designed.end());
    EXPECT_EQ(Tree().Xml(), designed);
    EXPECT_EQ(Tree().SelectedNode(), nullptr);
    EXPECT_EQ(nav->Views().Count(), 0);
}

TEST_F(NavigationTest, TheDesignKeysAreKnownToTheLint) {
    EXPECT_EQ(ui::FormatIssues(ui::LintDesignText(Design(), kinds)), "");
    std::string bad = Design();
    bad.replace(bad.find("cycle.interval"), 0, "cycle.cyclicrefresh=\"2\" panedevinfo.heigth=\"1\" ");
    const std::string issues = ui::FormatIssues(ui::LintDesignText(bad, kinds));
    EXPECT_NE(issues.find("cycle.cyclicrefresh"), std::string::npos) << issues;
    EXPECT_NE(issues.find("panedevinfo.heigth"), std::string::npos) << issues;
}

TEST_F(NavigationTest, ReadsItsDesignSettings) {
    EXPECT_EQ(nav->NavigationPanes().dtmInfo().Title(), "DTM Info");
    EXPECT_EQ(nav->NavigationPanes().dtmInfo().ConnectStateLabel(1), "Verbindung");
    EXPECT_EQ(nav->NavigationPanes().dtmInfo().ConnectStateLabel(2), "Verbindung");
    EXPECT_FALSE(nav->NavigationPanes().devInfo().Visible());
    EXPECT_EQ(nav->ToolbarButtonToolTip(6), "Manual");
    EXPECT_TRUE(nav->ToolbarButtonVisible(8));
    EXPECT_FALSE(nav->ToolbarButtonVisible(9));
    EXPECT_EQ(nav->StdHeadline().DeviceTypeName(), "DeviceTypeName");
    EXPECT_EQ(nav->NavigationPanes().dtmInfo().Cycle().Interval(), 5000);
}

struct SelectionCase {
    const char* functionId;
    std::vector<std::string> created; // "<name> <function id> hidden listed", in order
    int views;
    int separators;
};

TEST_F(NavigationTest, CreatesTheViewsOfTheSelectedNodeByProgId) {
    const SelectionCase cases[] = {
        {"16", {"ctlFakeA1 16 hidden listed"}, 1, 0},
        {"1", {}, 1, 0}, // a folder shows its first child: the very view already shown stays
        {"17",
         {"ctlFakeB2 17 hidden listed", "ctlFakeC4 18 hidden listed", "ctlFakeA6 19 hidden listed"},
         3,
         2}, // all children, a separator before each view but the first; the empty folder adds nothing
        {"24", {"ctlFakeB7 4 hidden listed"}, 1, 0},
        {"10", {}, 0, 0}, // ProgID nobody registered
        {"11", {}, 0, 0}, // an object that is no view
        {"31", {}, 0, 0}, // its first child cannot be made
        {"50", {}, 0, 0}, // a folder without children shows nothing
    };
    for (const SelectionCase& c : cases) {
        log->clear();
        Tree().SelectNode("functionId", c.functionId);
        EXPECT_EQ(Created(), c.created) << c.functionId;
        EXPECT_EQ(nav->Views().Count(), c.views) << c.functionId;
        EXPECT_EQ(Separators(), c.separators) << c.functionId;
        for (const auto& view : nav->Views()) {
            EXPECT_TRUE(view->Visible()) << view->Name();
            EXPECT_TRUE(view->Object()->WindowShown()) << view->Name();
            EXPECT_EQ(view->Object()->ParentView(), nav.get());
        }
    }
    const bool traced = std::any_of(traceLines.begin(), traceLines.end(), [](const std::string& line) {
        return line.find("ctlMissing") != std::string::npos;
    });
    EXPECT_TRUE(traced);
}

TEST_F(NavigationTest, AViewIsInitialisedBeforeItIsAnnounced) {
    Tree().LoadXml(platform::controls::Tree(), "functionId", "4");
    EXPECT_EQ(*log,
              (Log{"ctlFakeB:Initialize", "ctlFakeB:InitProperties", "created ctlFakeB1 4 hidden listed"}));
    EXPECT_EQ(nav->Views().Item(1)->Object()->ClassName(), "ctlFakeB");
}

TEST_F(NavigationTest, ReleasesEachViewAfterAnnouncingIt) {
    Tree().SelectNode("functionId", "17");
    log->clear();
    Tree().SelectNode("functionId", "16");
    EXPECT_EQ(*log, (Log{"releasing ctlFakeB1 hosted", "ctlFakeB:Terminate", "releasing ctlFakeC3 hosted",
                         "ctlFakeC:Terminate", "ctlSeparator:Terminate", "releasing ctlFakeA5 hosted",
                         "ctlFakeA:Terminate", "ctlSeparator:Terminate", "ctlFakeA:Initialize",
                         "ctlFakeA:InitProperties", "created ctlFakeA6 16 hidden listed"}));
    EXPECT_EQ(ViewNames(), (std::vector<std::string>{"ctlFakeA6"}));
    EXPECT_EQ(Separators(), 0);
}

TEST_F(NavigationTest, APutWithCaptionsChangedKeepsTheHostedViews) {
    Tree().LoadXml(platform::controls::Tree(), "functionId", "17");
    const std::vector<std::string> before = ViewNames();
    log->clear();
    Tree().Xml(platform::controls::Tree("Control parameters"));
    EXPECT_TRUE(log->empty());
    EXPECT_EQ(ViewNames(), before);
    EXPECT_EQ(Tree().SelectedNode()->Key(), "Node15");
    const ui::Control* separator = nullptr;
    for (const auto& control : nav->Controls()) {
        if (control->TypeName() == "ctlSeparator") {
            separator = control.get();
            break;
        }
    }
    ASSERT_NE(separator, nullptr);
    EXPECT_EQ(separator->Caption(), "Control parameters");

    // Loading the same tree for the node already shown keeps the views as well.
    EXPECT_EQ(Tree().LoadXml(platform::controls::Tree(), "functionId", "17"), platform::controls::Tree());
    EXPECT_TRUE(log->empty());
}

TEST_F(NavigationTest, WithoutSeparatorProgIdTheViewsStackDirectly) {
    separatorProgId.clear();
    Tree().SelectNode("functionId", "17");
    EXPECT_EQ(Separators(), 0);
    ASSERT_EQ(nav->Views().Count(), 3);
    const NavRect area = nav->ViewArea();
    EXPECT_FLOAT_EQ(nav->Views().Item(1)->Top(), area.top);
    EXPECT_FLOAT_EQ(nav->Views().Item(2)->Top(), area.top + 1000);
    EXPECT_FLOAT_EQ(nav->Views().Item(3)->Top(), area.top + 2000);
}

TEST_F(NavigationTest, LaysViewsOutInTheViewArea) {
    Tree().SelectNode("functionId", "17");
    const NavRect area = nav->ViewArea();
    EXPECT_GT(area.left, 0);
    EXPECT_FLOAT_EQ(nav->Views().Item(2)->Top(), area.top + 1000 + 300); // the separator lies between
    EXPECT_FLOAT_EQ(nav->Views().Item(2)->Width(), area.width);

    Tree().SelectNode("functionId", "16");
    host->Get<ui::Extender>("ctlNavigation1").Move(0, 0, 15000, 10000);
    const NavRect grown = nav->ViewArea();
    const auto& view = *nav->Views().Item(1);
    EXPECT_EQ((NavRect{view.Left(), view.Top(), view.Width(), view.Height()}), grown);
    EXPECT_FLOAT_EQ(view.Object()->ScaleWidth(), grown.width);
}

TEST_F(NavigationTest, ASelectionChangedByAViewEventSettlesOnTheLastOne) {
    bool once = true;
    onCreated = [&](const std::shared_ptr<ui::Extender>&, int32_t functionId) {
        if (functionId == 16 && once) {
            once = false;
            Tree().SelectNode("functionId", "4");
        }
    };
    Tree().SelectNode("functionId", "16");
    EXPECT_EQ(Created(),
              (std::vector<std::string>{"ctlFakeA1 16 hidden listed", "ctlFakeB2 4 hidden listed"}));
    EXPECT_EQ(ViewNames(), (std::vector<std::string>{"ctlFakeB2"}));
}

TEST_F(NavigationTest, HostedViewsReachThePanesThroughTheirParent) {
    Tree().SelectNode("functionId", "16");
    const auto& view = nav->Views().Item(1);
    auto* panes = dynamic_cast<IHasNavigationPanes*>(view->Object()->ParentView());
    ASSERT_NE(panes, nullptr);
    panes->NavigationPanes().dtmInfo().Cycle().CyclicRefresh(1);
    EXPECT_EQ(nav->NavigationPanes().dtmInfo().Cycle().CyclicRefresh(), 1);
    EXPECT_THROW(panes->NavigationPanes().dtmInfo().Cycle().CyclicRefresh(2), com::ComError);

    // The navigation control itself lies on a host that offers no panes.
    EXPECT_EQ(dynamic_cast<IHasNavigationPanes*>(nav->ParentView()), nullptr);
}

TEST_F(NavigationTest, ToolbarButtonsRaiseTheirNumber) {
    std::vector<int32_t> clicks;
    nav->ToolbarButtonClick.Connect([&](int32_t button) { clicks.push_back(button); });
    for (int32_t button : {6, 7, 8, 9, 0, 11}) {
        nav->UserToolbarButtonClick(button); // 9 is hidden, 0 and 11 do not exist
    }
    const NavRect manual = nav->ToolbarButtonRect(6);
    nav->UserClickAt(manual.left + 1, manual.top + 1);
    EXPECT_EQ(clicks, (std::vector<int32_t>{6, 7, 8, 6}));
    EXPECT_THROW(nav->ToolbarButtonToolTip(11), com::ComError);
}

TEST_F(NavigationTest, AClickOnATreeNodeSelectsIt) {
    const NavTreeNode* node = Tree().FindNode("key", "Node5");
    ASSERT_NE(node, nullptr);
    const NavRect row = nav->TreeNodeRect(*node);
    ASSERT_GT(row.width, 0);
    nav->UserClickAt(row.left + 10, row.top + 10);
    EXPECT_EQ(Tree().SelectedNode(), node);
    EXPECT_EQ(ViewNames(), (std::vector<std::string>{"ctlFakeB1"}));

    nav->Refresh();
    const auto& ops = nav->Canvas().Ops();
    const bool captionDrawn = std::any_of(ops.begin(), ops.end(), [](const ui::DrawOp& op) {
        const auto* text = std::get_if<ui::TextOp>(&op);
        return text != nullptr && text->text == "$(func_measured_values)" &&
               text->color == ui::vbHighlightText;
    });
    EXPECT_TRUE(captionDrawn);
}

TEST_F(NavigationTest, TerminatingTheHostEndsTheHostedViews) {
    Tree().SelectNode("functionId", "17");
    log->clear();
    host->Terminate();
    EXPECT_EQ(nav->Views().Count(), 0);
    EXPECT_EQ(std::count(log->begin(), log->end(), "ctlFakeA:Terminate"), 1);
    EXPECT_EQ(std::count(log->begin(), log->end(), "ctlSeparator:Terminate"), 2);
}

TEST_F(NavigationTest, SavesTheCurrentTree) {
    Tree().Xml(platform::controls::Tree("changed"));
    com::PropertyBag bag;
    nav->Save(bag);
    EXPECT_EQ(com::CStr(bag.ReadProperty("treestructure")), platform::controls::Tree("changed"));
    EXPECT_EQ(com::CStr(bag.ReadProperty("panedtminfo.title")), "DTM Info");
    EXPECT_FALSE(com::CBool(bag.ReadProperty("functionidsareunique")));
}

} // namespace
} // namespace platform::controls
