// The tabbed block view: tabs per block list, hosting of the pages, captions, language and release.
#include "views/framework/ctlProfilViewDyn.h"

#include "datamodel/clsDataElement.h"
#include "platform/com/ComError.h"
#include "platform/controls/NavigationControls.h"
#include "platform/controls/ParameterControls.h"
#include "platform/runtime/DTMContext.h"
#include "platform/ui/EmbeddedDesigns.h"
#include "platform/ui/StdControls.h"
#include "tests/dtm/DTMMainTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace views {
namespace {

namespace com = platform::com;
namespace ui = platform::ui;

// What the fake pages and the fake status strip saw, in order: "<who> Init <invoke id> <BlockIndex>",
// "<who> Release".
using Log = std::vector<std::string>;

constexpr std::string_view PageDesign = R"(<view name="page" width="6000" height="4000">
  <ctlParamSite name="ctlParamSite1"/>
</view>)";

// A block page: a real view of the base with an empty surface, recording its Init and release.
class FakePage : public clsViewBase, public IPrivateNavigation {
public:
    FakePage(std::string className, const ui::KindRegistry& kinds, Log& log, bool& refuseRelease)
        : clsViewBase(
              std::move(className),
              ViewTraits{
                  .LinkIndex = true, .LinkDisplayDPV1Index = true, .LinkOnlineMode = true, .HasHelp = false},
              PageDesign, kinds),
          m_Log(log), m_RefuseRelease(refuseRelease) {}

    bool IDtmActiveXControl_Init(const std::string& invokeId, const std::string& functionCall,
                                 const std::shared_ptr<platform::fdt::IDtm>& dtm) override {
        m_Log.push_back(ClassName() + " Init " + invokeId + " " + std::to_string(BlockIndex()) + " " +
                        functionCall);
        return clsViewBase::IDtmActiveXControl_Init(invokeId, functionCall, dtm);
    }
    bool IDtmActiveXControl_PrepareToRelease() override {
        m_Log.push_back(ClassName() + " Release");
        return m_RefuseRelease ? false : clsViewBase::IDtmActiveXControl_PrepareToRelease();
    }
    com::Collection<std::shared_ptr<com::Object>>
    IPrivateNavigation_GetParameters(const std::string&) override {
        return {};
    }

private:
    Log& m_Log;
    bool& m_RefuseRelease;
};

// The pane: children by ProgID through the test's kinds, nothing scrolled.
class FakePane : public ui::UserControl, public IScrollPane {
public:
    explicit FakePane(const ui::KindRegistry& kinds) : ui::UserControl("ctlScrollPane") { SetKinds(&kinds); }
    ui::Control& AddControl(const std::string& progId, const std::string& name) override {
        return Controls().Add(progId, name);
    }
    void RemoveControl(const std::string& name) override { Controls().Remove(name); }
};

// The status strip as an embedded view that records its invoke id.
class FakeStatus : public ui::UserControl, public platform::fdt::IDtmActiveXControl {
public:
    FakeStatus(Log& log, bool& refuseRelease)
        : ui::UserControl("ctlStatus"), m_Log(log), m_RefuseRelease(refuseRelease) {}
    bool IDtmActiveXControl_Init(const std::string& invokeId, const std::string&,
                                 const std::shared_ptr<platform::fdt::IDtm>&) override {
        m_Log.push_back("ctlStatus Init " + invokeId);
        return true;
    }
    bool IDtmActiveXControl_PrepareToRelease() override {
        m_Log.push_back("ctlStatus Release");
        return !m_RefuseRelease;
    }

private:
    Log& m_Log;
    bool& m_RefuseRelease;
};

constexpr std::string_view ProfileList =
    "ctlProfilPhysicalBlock,ctlProfilTBFlowVarAr,ctlProfilFunctionBlockAI1,ctlProfilFunctionBlockTOT2";
constexpr std::string_view ManufacturerList = "ctlProfilPhysicalBlock,ctlProfilTBFlowVarAr,"
                                              "ctlProfilFunctionBlockAI1,ctlProfilFunctionBlockTOT2,"
                                              "ctlProfilFunctionBlockTOT3";

class BlockViewTest : public ::testing::Test, public dtm::testing::DtmFixtureBase {
protected:
    BlockViewTest() : Kinds(ui::KindRegistry::WithBuiltins()) {
        platform::controls::RegisterParameterControls(Kinds, Classes);
        platform::controls::RegisterNavigationControls(Kinds, Classes);
        Kinds.Register(
            ui::UserControlKind("ctlScrollPane", [this] { return std::make_shared<FakePane>(Kinds); }, {}));
        Kinds.Register(ui::UserControlKind(
            "ctlStatus", [this] { return std::make_shared<FakeStatus>(Events, RefuseStatus); }, {}));
        for (const char* page : {"ctlProfilPhysicalBlock", "ctlProfilTBFlowVarAr", "ctlProfilFunctionBlockAI",
                                 "ctlProfilFunctionBlockTOT"}) {
            const std::string className = page;
            Kinds.Register(ui::UserControlKind(
                className,
                [this, className] {
                    return std::make_shared<FakePage>(className, Kinds, Events, RefusePage);
                },
                {}, std::string(com::ProgIdPrefix) + className));
        }
        Dtm = Configured();
        const auto design = ui::EmbeddedDesign("ctlProfilViewDyn");
        View = std::make_shared<ctlProfilViewDyn>(*design, Kinds);
    }
    ~BlockViewTest() override {
        View->Terminate();
        Dtm->IDtm_PrepareToRelease();
    }

    platform::runtime::DTMContext& Context() { return *Dtm->Context(); }
    bool Init() { return View->IDtmActiveXControl_Init("VIEW", "FC", Dtm); }
    ui::TabStrip& Strip() { return View->Get<ui::TabStrip>("TabStrip"); }
    ui::UserControl& PaneControl() { return *View->Get<ui::Extender>("ctlScrollPane").Object(); }
    std::vector<std::string> Keys() {
        std::vector<std::string> keys;
        for (const auto& tab : Strip().Tabs()) {
            keys.push_back(tab->Key());
        }
        return keys;
    }
    std::string JoinedKeys() {
        std::string joined;
        for (const std::string& key : Keys()) {
            joined += (joined.empty() ? "" : ",") + key;
        }
        return joined;
    }
    std::shared_ptr<datamodel::clsDataElement> Element(const std::string& path) {
        return std::dynamic_pointer_cast<datamodel::clsDataElement>(Context().Parameters().GetElement(path));
    }
    // Changes an element's transient value and tells the views, as an edit does.
    void Change(const std::string& path, const com::Variant& value) {
        auto element = Element(path);
        ASSERT_TRUE(element) << path;
        element->TransientValue = value;
        Context().Parameters().NotifyDataChanged(element);
    }
    // Rewrites a dictionary text of the loaded language in place.
    void SetKeyText(const std::string& key, const std::string& text) {
        auto& dictionary = Context().Dictionary();
        auto node = dictionary.GetChildNode(dictionary.GetNode("keys"), key);
        ASSERT_FALSE(node.IsNull()) << key;
        node.SetAttribute("text", text);
    }
    std::string ChannelText(int16_t block, const char* kind) {
        auto channel = Element(std::string("FUNC/") + std::to_string(block) + "/" + kind + "/CHANNEL");
        return channel->GetStrValueFromIdxList(com::CLng(channel->TransientValue));
    }
    // A value of the element's value list other than its current one.
    static int32_t OtherListValue(const datamodel::clsDataElement& element) {
        const int32_t current = com::CLng(element.TransientValue);
        std::size_t start = 0;
        while (start < element.ValueList.size()) {
            const std::size_t end = std::min(element.ValueList.find('|', start), element.ValueList.size());
            const std::string entry = element.ValueList.substr(start, end - start);
            const int32_t value = com::CLng(com::Variant(entry.substr(0, entry.find(':'))));
            if (value != current) {
                return value;
            }
            start = end + 1;
        }
        return current;
    }
    FakePage* Page() {
        auto page = View->CurrentPage();
        return page ? dynamic_cast<FakePage*>(dynamic_cast<ui::Extender&>(*page).Object().get()) : nullptr;
    }

    ui::KindRegistry Kinds;
    com::ClassRegistry Classes;
    Log Events;
    bool RefusePage = false;
    bool RefuseStatus = false;
    std::shared_ptr<dtm::DTMMain> Dtm;
    std::shared_ptr<ctlProfilViewDyn> View;
};

TEST(BlockViewKeys, SplitsBeforeTheLastDigit) {
    struct Case {
        const char* key;
        const char* controlName;
        int16_t blockNumber;
        int32_t blockKind;
    };
    const Case cases[] = {
        {"ctlProfilFunctionBlockAI2", "ctlProfilFunctionBlockAI", 2, 3},
        {"ctlProfilFunctionBlockTOT3", "ctlProfilFunctionBlockTOT", 3, 4},
        {"ctlProfilPhysicalBlock", "ctlProfilPhysicalBlock", 0, 1},
        {"ctlProfilTBFlowVarAr", "ctlProfilTBFlowVarAr", 0, 2},
        {"ctlProfilFunctionBlockAI12", "ctlProfilFunctionBlockAI1", 2, -1}, // block numbers have one digit
        {"ctlOther", "ctlOther", 0, -1},
        {"", "", 0, -1},
    };
    for (const Case& c : cases) {
        std::string name;
        int16_t number = -7;
        ctlProfilViewDyn::GetControlNameFromTabKey(c.key, name, number);
        EXPECT_EQ(name, c.controlName) << c.key;
        EXPECT_EQ(number, c.blockNumber) << c.key;
        EXPECT_EQ(ctlProfilViewDyn::GetBlockTypeFromControlName(name), c.blockKind) << c.key;
    }
    std::string name;
    int16_t number = 0;
    try {
        ctlProfilViewDyn::GetControlNameFromTabKey("ctlX1b", name, number);
        FAIL() << "a key whose rest is no number must raise";
    } catch (const com::ComError& e) {
        EXPECT_EQ(e.Number(), com::errTypeMismatch);
    }
}

TEST_F(BlockViewTest, SelectorChoosesTheListAndCaptionsNameTheChannel) {
    struct Case {
        std::optional<com::Variant> selector; // nullopt: never set (Empty)
        std::string_view list;
    };
    const Case cases[] = {
        {std::nullopt, ProfileList},
        {com::Variant(int16_t{0}), ProfileList},
        {com::Variant(int16_t{1}), ManufacturerList},
        {com::Variant(int16_t{7}), ManufacturerList},
        {com::Variant(int16_t{-1}), ManufacturerList},
    };
    ASSERT_TRUE(Init());
    for (const Case& c : cases) {
        Element("PHYS/IDENT_NUMBER_SELECTOR")->TransientValue = c.selector.value_or(com::Variant());
        View->IPrivateGUI_ParameterSetChanged();
        EXPECT_EQ(JoinedKeys(), c.list);
    }
    const auto& tabs = Strip().Tabs();
    ASSERT_EQ(tabs.Count(), 5);
    EXPECT_EQ(tabs.Item(1)->Caption(), "Physical block");
    EXPECT_EQ(tabs.Item(2)->Caption(), "Transducer block");
    const std::string ai1 = ChannelText(1, "AI");
    ASSERT_FALSE(ai1.empty());
    EXPECT_EQ(tabs.Item(3)->Caption(), "Analog Input 1 (" + ai1 + ")");
    EXPECT_EQ(tabs.Item(5)->Caption(), "Totalizer 3 (" + ChannelText(3, "TOT") + ")");
    EXPECT_EQ(View->Get<ui::CommandButton>("HelpButton").Caption(),
              com::CStr(Context().Dictionary().GetValue("keys", "help_button_text", "text")));
}

TEST_F(BlockViewTest, InitShowsTheFirstTabAndTheStatusStripIsTheFirstEmbeddedView) {
    ASSERT_TRUE(Init());
    EXPECT_EQ(Events, (Log{"ctlProfilPhysicalBlock Init VIEW.ctlProfilPhysicalBlock0$ 1 FC",
                           "ctlStatus Init VIEW.1$"}));
    ASSERT_TRUE(View->CurrentPage());
    EXPECT_EQ(View->CurrentPage()->Name(), "PB");
    EXPECT_TRUE(View->CurrentPage()->Visible());
    EXPECT_EQ(View->CurrentTabIndex(), 1);
    // The page registers as an embedded view, not a main view.
    EXPECT_TRUE(Page()->IsInitialised());
}

TEST_F(BlockViewTest, SelectingTabsHostsThePageOfEachBlock) {
    Element("PHYS/IDENT_NUMBER_SELECTOR")->TransientValue = com::Variant(int16_t{1});
    ASSERT_TRUE(Init());
    struct Step {
        int32_t tab;
        const char* paneName;
        int16_t blockIndex;
        const char* initLine;
        bool samePage; // the page object of the step before is kept
    };
    const Step steps[] = {
        {2, "TB", 1, "ctlProfilTBFlowVarAr Init VIEW.ctlProfilTBFlowVarAr0$ 1 FC", false},
        {3, "FB_AI", 1, "ctlProfilFunctionBlockAI Init VIEW.ctlProfilFunctionBlockAI1$ 1 FC", false},
        {4, "FB_TOT", 2, "ctlProfilFunctionBlockTOT Init VIEW.ctlProfilFunctionBlockTOT2$ 2 FC", false},
        {5, "FB_TOT", 3, "ctlProfilFunctionBlockTOT Init VIEW.ctlProfilFunctionBlockTOT3$ 3 FC", true},
        {1, "PB", 1, "ctlProfilPhysicalBlock Init VIEW.ctlProfilPhysicalBlock0$ 1 FC", false},
    };
    for (const Step& step : steps) {
        const std::string before = Page()->ClassName();
        const auto beforePage = View->CurrentPage(); // held, so a new page cannot take its address
        Events.clear();
        Strip().UserSelectTab(step.tab);
        EXPECT_EQ(Events, (Log{before + " Release", step.initLine})) << step.tab;
        ASSERT_TRUE(View->CurrentPage());
        EXPECT_EQ(View->CurrentPage()->Name(), step.paneName);
        EXPECT_EQ(Page()->BlockIndex(), step.blockIndex);
        EXPECT_EQ(View->CurrentPage() == beforePage, step.samePage) << step.tab;
        EXPECT_TRUE(View->CurrentPage()->Visible());
        EXPECT_EQ(View->CurrentTabIndex(), step.tab);
        // One page at a time: the one of another kind is gone from the pane.
        EXPECT_EQ(PaneControl().Controls().Count(), 1);
    }
    Events.clear();
    Strip().SelectedItem(Strip().Tabs().Item(1)); // already shown: no change, no Click
    View->IPrivateGUI_ParameterSetChanged();      // the same list again: captions only
    EXPECT_TRUE(Events.empty());
}

TEST_F(BlockViewTest, APageThatRefusesToReleaseKeepsTheOldTabCurrent) {
    ASSERT_TRUE(Init());
    auto* physical = Page();
    RefusePage = true;
    Events.clear();
    Strip().UserSelectTab(3);
    EXPECT_EQ(Events, (Log{"ctlProfilPhysicalBlock Release"}));
    EXPECT_EQ(Page(), physical);
    EXPECT_FALSE(View->CurrentPage()->Visible());
    EXPECT_TRUE(physical->IsInitialised());
    EXPECT_EQ(View->CurrentTabIndex(), 1);
    EXPECT_EQ(Strip().SelectedItem()->Index(), 3);
    // Back to the old tab: it counts as shown, nothing happens (the page stays hidden).
    Events.clear();
    Strip().UserSelectTab(1);
    EXPECT_TRUE(Events.empty());
    // Any other tab tries again.
    RefusePage = false;
    Strip().UserSelectTab(2);
    EXPECT_EQ(Events, (Log{"ctlProfilPhysicalBlock Release",
                           "ctlProfilTBFlowVarAr Init VIEW.ctlProfilTBFlowVarAr0$ 1 FC"}));
    EXPECT_EQ(View->CurrentTabIndex(), 2);
}

TEST_F(BlockViewTest, TheManufacturerTabComesAndGoesWithTheSelector) {
    Element("PHYS/IDENT_NUMBER_SELECTOR")->TransientValue = com::Variant(int16_t{0});
    ASSERT_TRUE(Init());
    EXPECT_EQ(JoinedKeys(), ProfileList);
    Strip().UserSelectTab(2);
    Change("PHYS/IDENT_NUMBER_SELECTOR", com::Variant(int16_t{1}));
    EXPECT_EQ(JoinedKeys(), ManufacturerList);
    EXPECT_EQ(Strip().Tabs().Item(5)->Caption(), "Totalizer 3 (" + ChannelText(3, "TOT") + ")");
    EXPECT_EQ(Strip().SelectedItem()->Index(), 2);

    // Shrinking keeps a surviving selected tab and its page.
    auto* transducer = Page();
    Events.clear();
    Change("PHYS/IDENT_NUMBER_SELECTOR", com::Variant(int16_t{0}));
    EXPECT_EQ(JoinedKeys(), ProfileList);
    EXPECT_EQ(Strip().SelectedItem()->Index(), 2);
    EXPECT_EQ(Page(), transducer);
    EXPECT_TRUE(Events.empty());

    // Removing the selected manufacturer tab leaves the new last tab selected, with its page shown.
    Change("PHYS/IDENT_NUMBER_SELECTOR", com::Variant(int16_t{1}));
    Strip().UserSelectTab(5);
    ASSERT_EQ(Page()->BlockIndex(), 3);
    Change("PHYS/IDENT_NUMBER_SELECTOR", com::Variant(int16_t{0}));
    EXPECT_EQ(Strip().SelectedItem()->Index(), 4);
    EXPECT_EQ(View->CurrentTabIndex(), 4);
    EXPECT_EQ(Page()->BlockIndex(), 2);
    EXPECT_EQ(Page()->InvokeId(), "VIEW.ctlProfilFunctionBlockTOT2$");
}

TEST_F(BlockViewTest, ListChangesRekeyAppendAndCutTabs) {
    Element("PHYS/IDENT_NUMBER_SELECTOR")->TransientValue = com::Variant(int16_t{0});
    ASSERT_TRUE(Init());
    // A key that differs takes the part; missing tabs are appended; captions come from the dictionary.
    SetKeyText("ctlProfilViewDyn_TabStrip_Profil",
               "ctlProfilPhysicalBlock,ctlProfilFunctionBlockTOT3,ctlProfilFunctionBlockAI1,"
               "ctlProfilFunctionBlockTOT2,ctlUnknown");
    View->IPrivateGUI_ParameterSetChanged();
    EXPECT_EQ(JoinedKeys(), "ctlProfilPhysicalBlock,ctlProfilFunctionBlockTOT3,ctlProfilFunctionBlockAI1,"
                            "ctlProfilFunctionBlockTOT2,ctlUnknown");
    EXPECT_EQ(Strip().Tabs().Item(2)->Caption(), "Totalizer 3 (" + ChannelText(3, "TOT") + ")");
    EXPECT_EQ(Strip().Tabs().Item(5)->Caption(), ""); // no caption entry

    // A key without page keeps the current page and initialises it again under that key.
    Strip().UserSelectTab(3);
    Events.clear();
    Strip().UserSelectTab(5);
    EXPECT_EQ(Events, (Log{"ctlProfilFunctionBlockAI Release",
                           "ctlProfilFunctionBlockAI Init VIEW.ctlUnknown0$ 1 FC"}));
    EXPECT_EQ(View->CurrentPage()->Name(), "FB_AI");

    // Cut back from the end; the remaining keys stay, and so does the selected tab.
    Strip().UserSelectTab(2);
    SetKeyText("ctlProfilViewDyn_TabStrip_Profil", "ctlProfilPhysicalBlock,ctlProfilTBFlowVarAr");
    View->IPrivateGUI_ParameterSetChanged();
    EXPECT_EQ(JoinedKeys(), "ctlProfilPhysicalBlock,ctlProfilFunctionBlockTOT3");
    EXPECT_EQ(Strip().SelectedItem()->Index(), 2);
    EXPECT_EQ(Page()->BlockIndex(), 3);
}

TEST_F(BlockViewTest, CaptionsFollowLanguageAndChannel) {
    ASSERT_TRUE(Init());
    SetKeyText("ctlProfilViewDyn_ctlProfilFunctionBlockAI1", "AI %1 / %1 $(key_TabFbAi1)");
    View->IPrivateGUI_SetLanguage(1033);
    const std::string ai1 = ChannelText(1, "AI");
    // References are expanded first, so "%1" of the inserted text names the channel too.
    EXPECT_EQ(Strip().Tabs().Item(3)->Caption(), "AI " + ai1 + " / " + ai1 + " Analog Input 1 (" + ai1 + ")");

    // A new channel relabels only its own tab.
    auto channel = Element("FUNC/1/AI/CHANNEL");
    const int32_t otherChannel = OtherListValue(*channel);
    Strip().Tabs().Item(4)->Caption("untouched");
    Change("FUNC/1/AI/CHANNEL", com::Variant(otherChannel));
    const std::string newText = ChannelText(1, "AI");
    ASSERT_NE(newText, ai1);
    EXPECT_EQ(Strip().Tabs().Item(3)->Caption(),
              "AI " + newText + " / " + newText + " Analog Input 1 (" + newText + ")");
    EXPECT_EQ(Strip().Tabs().Item(4)->Caption(), "untouched");

    // A language switch through the frame relabels every tab and the help button.
    ASSERT_TRUE(Dtm->IDtm_SetLanguage(1031));
    EXPECT_EQ(Strip().Tabs().Item(1)->Caption(), "Physical Block");
    EXPECT_EQ(Strip().Tabs().Item(4)->Caption(), "Summenzähler 2 (" + ChannelText(2, "TOT") + ")");
    EXPECT_EQ(View->Get<ui::CommandButton>("HelpButton").Caption(),
              com::CStr(Context().Dictionary().GetValue("keys", "help_button_text", "text")));
}

TEST_F(BlockViewTest, ReleaseAsksTheStatusStripThenThePageAndKeepsThePage) {
    ASSERT_TRUE(Init());
    Strip().UserSelectTab(3);
    auto* page = Page();

    // A refusing status strip ends the release before the page is asked.
    RefuseStatus = true;
    Events.clear();
    EXPECT_FALSE(View->IDtmActiveXControl_PrepareToRelease());
    EXPECT_EQ(Events, (Log{"ctlStatus Release"}));
    EXPECT_TRUE(View->IsInitialised());

    RefuseStatus = false;
    RefusePage = true; // the page's answer does not hold up the view
    Events.clear();
    EXPECT_TRUE(View->IDtmActiveXControl_PrepareToRelease());
    EXPECT_EQ(Events, (Log{"ctlStatus Release", "ctlProfilFunctionBlockAI Release"}));
    EXPECT_FALSE(View->IsInitialised());
    EXPECT_TRUE(View->FunctionCall().empty());
    EXPECT_EQ(Page(), page);
    EXPECT_EQ(View->CurrentTabIndex(), 3);

    // A second Init finds the selected tab current and does not initialise the page again.
    RefusePage = false;
    Events.clear();
    ASSERT_TRUE(Init());
    EXPECT_EQ(Events, (Log{"ctlStatus Init VIEW.1$"}));
}

TEST_F(BlockViewTest, ResizeKeepsTheMarginsOfTheFirstSize) {
    auto& strip = View->Get<ui::Control>("TabStrip");
    auto& pane = View->Get<ui::Control>("ctlScrollPane");
    auto& headline = View->Get<ui::Control>("ctlHeadline");
    auto& help = View->Get<ui::Control>("HelpButton");
    const float width = View->ScaleWidth() + 100;
    const float height = View->ScaleHeight();
    View->SetExtent(width, height); // the first size only records the margins
    const float stripWidth = strip.Width(), stripHeight = strip.Height();
    const float paneHeight = pane.Height(), headlineWidth = headline.Width(),
                headlineHeight = headline.Height();
    const float helpTop = help.Top();
    View->SetExtent(width + 200, height + 300);
    EXPECT_FLOAT_EQ(strip.Width(), stripWidth + 200);
    EXPECT_FLOAT_EQ(strip.Height(), stripHeight + 300);
    EXPECT_FLOAT_EQ(pane.Height(), paneHeight + 300);
    EXPECT_FLOAT_EQ(headline.Width(), headlineWidth + 200);
    EXPECT_FLOAT_EQ(headline.Height(), headlineHeight);
    EXPECT_NE(help.Top(), helpTop);
    EXPECT_FLOAT_EQ(help.Top(), strip.Top() + strip.Height() + 40);
    EXPECT_FLOAT_EQ(help.Left(), strip.Left() + strip.Width() - help.Width());
}

TEST_F(BlockViewTest, SearchInitAddsTheThreeSearchPages) {
    View->IPrivateNavigation_InitControl(com::Variant());
    std::vector<std::string> names;
    for (const auto& control : PaneControl().Controls()) {
        names.push_back(control->Name() + "=" + control->TypeName());
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"Physical=ctlProfilPhysicalBlock", "Transducer=ctlProfilTBFlowVarAr",
                                        "Function=ctlProfilFunctionBlockAI"}));
    EXPECT_TRUE(Events.empty()); // never initialised
}

TEST_F(BlockViewTest, RegistrationCreatesTheViewByProgId) {
    com::ClassRegistry classes;
    ui::KindRegistry kinds = ui::KindRegistry::WithBuiltins();
    RegisterBlockView(classes, kinds);
    EXPECT_TRUE(classes.IsRegistered("RX38T906_4_02.ctlProfilViewDyn"));
    ASSERT_NE(kinds.Find("ctlProfilViewDyn"), nullptr);
    EXPECT_EQ(kinds.Find("ctlProfilViewDyn")->progId, "RX38T906_4_02.ctlProfilViewDyn");
}

} // namespace
} // namespace views
