#include "platform/ui/CommonControls.h"
#include "platform/ui/StdControls.h"

#include "UiTestSupport.h"
#include "platform/loop/ManualLoop.h"
#include "platform/ui/DisplayList.h"

#include <gtest/gtest.h>

namespace platform::ui {
namespace {

// A view holding the controls under test, so that trace places and option groups work.
class ToolkitTest : public ::testing::Test {
protected:
    template <class T> T& Add(const std::string& name, Control* container = nullptr) {
        auto control = std::make_shared<T>();
        control->Name(name);
        return static_cast<T&>(m_View.Controls().Append(control, container));
    }
    std::shared_ptr<std::vector<std::string>> m_Log = std::make_shared<std::vector<std::string>>();
    test::RecordingControl m_View{"ctlView", m_Log};
    test::TraceCollector m_Trace;
    std::vector<std::string> m_Events;
};

// ---- check box --------------------------------------------------------------------------------------------

TEST_F(ToolkitTest, CheckBoxValueFromCodeClicksSynchronouslyOnlyWhenItChanges) {
    struct Case {
        int16_t from;
        int16_t to;
        int clicks;
    };
    const Case cases[] = {{0, 1, 1}, {1, 0, 1}, {0, 0, 0}, {1, 1, 0}, {0, 2, 1}, {2, 2, 0}};
    for (const Case& c : cases) {
        CheckBox& box = Add<CheckBox>("chk" + std::to_string(c.from) + std::to_string(c.to));
        box.Value(c.from);
        int clicks = 0;
        box.Click.Connect([&] { ++clicks; });
        box.Value(c.to);
        EXPECT_EQ(clicks, c.clicks) << c.from << "->" << c.to; // counted before Value returned
    }
    EXPECT_THROW(Add<CheckBox>("chkBad").Value(3), com::ComError);
}

TEST_F(ToolkitTest, CheckBoxClickHandlerThatUnchecksRunsTheNestedClickAtOnce) {
    CheckBox& box = Add<CheckBox>("chkCycle");
    box.Click.Connect([&] {
        m_Events.push_back("click " + std::to_string(box.Value()));
        if (box.Value() == vbChecked) {
            box.Value(vbUnchecked); // a host that refuses the cycle
            m_Events.push_back("after nested set " + std::to_string(box.Value()));
        }
    });
    box.Value(vbChecked);
    EXPECT_EQ(m_Events, (std::vector<std::string>{"click 1", "click 0", "after nested set 0"}));
    EXPECT_EQ(box.Value(), vbUnchecked);
}

TEST_F(ToolkitTest, UserClicksToggleButIgnoreDisabledOrHiddenControls) {
    CheckBox& box = Add<CheckBox>("chk");
    int clicks = 0;
    box.Click.Connect([&] { ++clicks; });
    box.UserClick();
    EXPECT_EQ(box.Value(), vbChecked);
    box.Value(vbGrayed);
    box.UserClick();
    EXPECT_EQ(box.Value(), vbUnchecked); // grayed goes to unchecked
    box.Enabled(false);
    box.UserClick();
    box.Enabled(true);
    box.Visible(false);
    box.UserClick();
    EXPECT_EQ(clicks, 3);
}

TEST_F(ToolkitTest, OptionButtonsClearTheOthersOfTheirContainerOnly) {
    Frame& frame = Add<Frame>("frm");
    OptionButton& a = Add<OptionButton>("optA");
    OptionButton& b = Add<OptionButton>("optB");
    OptionButton& inFrame = Add<OptionButton>("optC", &frame);
    inFrame.Value(true);
    a.Value(true);
    int clicks = 0;
    b.Click.Connect([&] { ++clicks; });
    b.UserClick();
    b.Value(true);
    EXPECT_FALSE(a.Value());
    EXPECT_TRUE(b.Value());
    EXPECT_TRUE(inFrame.Value());
    EXPECT_EQ(clicks, 1);
}

// ---- the error boundary
// --------------------------------------------------------------------------------------

TEST_F(ToolkitTest, AFailingHandlerBecomesATraceLineAndTheOthersStillRun) {
    CommandButton& button = Add<CommandButton>("cmdApply");
    button.Click.Connect([] { throw com::ComError(91, "Object variable not set"); });
    button.Click.Connect([] { throw std::runtime_error("plain failure"); });
    bool thirdRan = false;
    button.Click.Connect([&] { thirdRan = true; });
    EXPECT_NO_THROW(button.UserClick());
    EXPECT_TRUE(thirdRan);
    EXPECT_EQ(m_Trace.lines,
              (std::vector<std::string>{"ctlView-cmdApply_Click: Error 91: Object variable not set",
                                        "ctlView-cmdApply_Click: Error: plain failure"}));
}

TEST_F(ToolkitTest, KeyDownHandlersCanSwallowTheKey) {
    TextBox& text = Add<TextBox>("txt");
    text.KeyDown.Connect([](int16_t& keyCode, int16_t shift) {
        if (keyCode == 112 && shift == vbShiftMask) {
            keyCode = 0;
        }
    });
    EXPECT_EQ(text.UserKeyDown(112, vbShiftMask), 0);
    EXPECT_EQ(text.UserKeyDown(112, 0), 112);
}

// ---- text box and lists
// ------------------------------------------------------------------------------------------

TEST_F(ToolkitTest, TextBoxAppendsAndLimitsOnlyTypedText) {
    TextBox& text = Add<TextBox>("txt_TransResps");
    int changes = 0;
    text.Change.Connect([&] { ++changes; });
    text.MaxLength(5);
    text.Text("line 1\r\n");
    text.AppendText("line 2");
    EXPECT_EQ(text.Text(), "line 1\r\nline 2"); // code is not cut at MaxLength
    EXPECT_EQ(text.SelStart(), 14);
    text.Text("ab");
    text.UserType("cdefg");
    EXPECT_EQ(text.Text(), "abcde");
    text.Locked(true);
    text.UserType("x");
    EXPECT_EQ(changes, 4);
}

TEST_F(ToolkitTest, ListIndexRaisesClickAndKeepsTheSelectionAcrossInserts) {
    ComboBox& combo = Add<ComboBox>("cbo");
    combo.Style(2);
    combo.AddItem("b");
    combo.AddItem("c");
    int clicks = 0;
    combo.Click.Connect([&] { ++clicks; });
    combo.ListIndex(1);
    combo.ListIndex(1);
    combo.AddItem("a", 0);
    EXPECT_EQ(combo.ListIndex(), 2);
    EXPECT_EQ(combo.Text(), "c");
    EXPECT_THROW(combo.ListIndex(3), com::ComError);
    EXPECT_THROW(combo.Text("zzz"), com::ComError);
    combo.RemoveItem(2);
    EXPECT_EQ(combo.ListIndex(), -1);
    EXPECT_EQ(clicks, 1);
}

TEST(FileListTest, WildcardsMatchAsTheFileListDoes) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    };
    const Case cases[] = {{"*.xml", "Default.XML", true}, {"*.xml", "a.xml.bak", false},
                          {"*.*", "README", true},        {"D?f*.x*", "Default.xml", true},
                          {"*.txt", "a.xml", false},      {"*", "", true}};
    for (const Case& c : cases) {
        EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
    }
}

TEST_F(ToolkitTest, FileListShowsTheMatchingFilesSorted) {
    FileListBox& files = Add<FileListBox>("filDataSets");
    EXPECT_THROW(files.Path(std::string(DTM_TEST_INSTALL_DIR) + "/no such folder"), com::ComError);
    files.Pattern("*.ico");
    files.Path(std::string(DTM_TEST_INSTALL_DIR) + "/Resources");
    ASSERT_GE(files.ListCount(), 6);
    EXPECT_EQ(files.List(0), "Comm0.ico");
    EXPECT_EQ(files.List(files.ListCount() - 1), "mw.ico");
}

// ---- scroll bar
// -----------------------------------------------------------------------------------------------------

TEST_F(ToolkitTest, ScrollBarClampsWhenTheRangeShrinksAndRaisesChange) {
    struct Case {
        const char* what;
        int16_t min, max, value;
        int16_t newMin, newMax;
        int16_t expected;
        int changes;
    };
    const Case cases[] = {
        {"max below value", 0, 1000, 800, 0, 500, 500, 1},
        {"max above value", 0, 1000, 800, 0, 2000, 800, 0},
        {"min above value", 0, 1000, 100, 300, 1000, 300, 1},
        {"inverted range", 0, 1000, 800, 100, -50, 100, 1},
        {"max equal value", 0, 1000, 800, 0, 800, 800, 0},
    };
    for (const Case& c : cases) {
        VScrollBar& bar = Add<VScrollBar>(std::string("VScroll ") + c.what);
        bar.Min(c.min);
        bar.Max(c.max);
        bar.Value(c.value);
        int changes = 0;
        bar.Change.Connect([&] { ++changes; });
        bar.Min(c.newMin);
        bar.Max(c.newMax);
        EXPECT_EQ(bar.Value(), c.expected) << c.what;
        EXPECT_EQ(changes, c.changes) << c.what;
    }
}

TEST_F(ToolkitTest, ScrollBarRefusesValuesOutsideAndDragRaisesScrollThenChange) {
    VScrollBar& bar = Add<VScrollBar>("VScroll");
    bar.Max(100);
    EXPECT_THROW(bar.Value(101), com::ComError);
    EXPECT_THROW(bar.SmallChange(0), com::ComError);
    bar.Scroll.Connect([&] { m_Events.push_back("scroll " + std::to_string(bar.Value())); });
    bar.Change.Connect([&] { m_Events.push_back("change " + std::to_string(bar.Value())); });
    bar.UserScroll(40, true);
    bar.UserScroll(60, true);
    bar.UserScroll(60, false);
    bar.LargeChange(30);
    bar.UserStep(2, true);
    EXPECT_EQ(m_Events, (std::vector<std::string>{"scroll 40", "scroll 60", "change 60", "change 100"}));
}

// ---- tab strip
// -----------------------------------------------------------------------------------------------------------

TEST_F(ToolkitTest, TabStripTabsAreOneBasedKeyedAndSelectionFromCodeClicks) {
    TabStrip& strip = Add<TabStrip>("TabStrip");
    strip.Click.Connect(
        [&] { m_Events.push_back(strip.SelectedItem() ? strip.SelectedItem()->Key() : "none"); });
    TabPtr phys = strip.AddTab(std::nullopt, "ctlProfilPhysicalBlock1");
    phys->Caption("Physical");
    TabPtr ai1 = strip.AddTab(std::nullopt, "ctlProfilFunctionBlockAI1", "AI 1");
    TabPtr tb = strip.AddTab(2, "ctlProfilTBFlowVarAr1", "Transducer");

    EXPECT_EQ(strip.Tabs().Count(), 3);
    EXPECT_EQ(strip.Tabs().Item(2), tb);
    EXPECT_EQ(ai1->Index(), 3);
    EXPECT_EQ(strip.Tabs().Item("CTLPROFILFUNCTIONBLOCKAI1"), ai1);
    EXPECT_THROW(strip.Tabs().Item("nope"), com::ComError);
    EXPECT_THROW(strip.Tabs().Item(0), com::ComError);
    EXPECT_THROW(strip.AddTab(std::nullopt, "ctlProfilTBFlowVarAr1"), com::ComError);
    EXPECT_THROW(tb->Key("ctlProfilPhysicalBlock1"), com::ComError);

    EXPECT_EQ(strip.SelectedItem(), phys); // the first tab added
    ai1->Selected(true);
    ai1->Selected(true); // already selected: no Click
    strip.UserSelectTab(2);
    strip.SelectedItem(phys);
    EXPECT_EQ(m_Events, (std::vector<std::string>{"ctlProfilPhysicalBlock1", "ctlProfilFunctionBlockAI1",
                                                  "ctlProfilTBFlowVarAr1", "ctlProfilPhysicalBlock1"}));
}

TEST_F(ToolkitTest, RemovingTheSelectedTabSelectsTheOneTakingItsPlace) {
    struct Case {
        int32_t selected;
        int32_t removed;
        const char* expected; // key of the selection afterwards
        bool click;
    };
    const Case cases[] = {{2, 2, "c", true}, {3, 3, "b", true}, {1, 3, "a", false}, {3, 1, "c", false}};
    for (const Case& c : cases) {
        TabStrip& strip = Add<TabStrip>("ts" + std::to_string(c.selected) + std::to_string(c.removed));
        for (const char* key : {"a", "b", "c"}) {
            strip.AddTab(std::nullopt, key);
        }
        strip.UserSelectTab(c.selected);
        TabPtr removed = strip.Tabs().Item(c.removed);
        int clicks = 0;
        strip.Click.Connect([&] { ++clicks; });
        strip.RemoveTab(c.removed);
        EXPECT_EQ(strip.SelectedItem()->Key(), c.expected);
        EXPECT_EQ(clicks, c.click ? 1 : 0);
        EXPECT_EQ(removed->Index(), 0);
        EXPECT_FALSE(removed->Selected());
    }
    TabStrip& single = Add<TabStrip>("single");
    single.AddTab(std::nullopt, "only");
    single.RemoveTab("only");
    EXPECT_EQ(single.SelectedItem(), nullptr);
}

// ---- status bar, image list, pictures
// -------------------------------------------------------------------------------------

TEST_F(ToolkitTest, StatusBarPanelsByKeyAndImagesKeepTheirIdentity) {
    test::InstallFolderScope install;
    ImageList& images = Add<ImageList>("imgList");
    for (const char* key : {"k_ok", "k_empty"}) {
        images.AddImage(key,
                        LoadPicture(os::InstallPath(std::string("Resources/StatusStrip/") + key + ".bmp")));
    }
    StatusBar& bar = Add<StatusBar>("stbar");
    bar.AddPanel(std::nullopt, "pnlOnOffline", "Connected")->Width(2000);
    bar.AddPanel(std::nullopt, "ctlCycle");
    bar.Panels().Item("pnlOnOffline")->Picture(images.ListImages().Item("k_ok")->Picture());
    EXPECT_EQ(bar.PanelLeft("ctlCycle"), 2000.0f);

    // "The very picture": the same object, not an equal file.
    const PicturePtr shown = bar.Panels().Item("pnlOnOffline")->Picture();
    EXPECT_EQ(shown, images.Picture("k_ok"));
    EXPECT_NE(shown, images.Picture("k_empty"));
    const PicturePtr reloaded = LoadPicture(os::InstallPath("Resources/StatusStrip/k_ok.bmp"));
    EXPECT_NE(shown, reloaded);
    EXPECT_EQ(reloaded->Path(), shown->Path());
    EXPECT_THROW(images.AddImage("k_ok", reloaded), com::ComError);
    EXPECT_THROW(images.Picture("k_saved"), com::ComError);
}

TEST(PictureTest, EveryResourcePictureLoadsWithItsSize) {
    test::InstallFolderScope install;
    std::vector<std::string> files = {"Resources/Tarvo3PA.bmp", "Resources/companyIcon.bmp",
                                      "Resources/Tarvo3PA.gif", "Resources/mw.ico"};
    for (int n = 0; n <= 4; ++n) {
        files.push_back("Resources/Comm" + std::to_string(n) + ".ico");
    }
    for (const char* key :
         {"CommErr", "AnyErr", "RangeErr", "InputErr", "Needed", "Changed", "Dynamic1", "Dynamic2",
          "OptionalParam", "Locked", "Initial", "SavedValue", "OnlineValue", "Blank"}) {
        files.push_back(std::string("Resources/ParamStatus/") + key + ".bmp");
    }
    for (const char* key :
         {"k_saved", "k_empty", "k_online", "k_mixed", "k_ok", "k_changed", "k_commErr", "k_diagErr"}) {
        files.push_back(std::string("Resources/StatusStrip/") + key + ".bmp");
    }
    for (const std::string& file : files) {
        PicturePtr picture = LoadPicture(os::InstallPath(file));
        EXPECT_EQ(picture->WidthPixels(), 16) << file;
        EXPECT_EQ(picture->HeightPixels(), 16) << file;
        EXPECT_EQ(picture->Width(), 240.0f) << file;
    }
    try {
        LoadPicture(test::DesignPath("good/ctlStacked.design.xml"));
        FAIL();
    } catch (const com::ComError& error) {
        EXPECT_EQ(error.Number(), errInvalidPicture);
    }
    try {
        LoadPicture(os::InstallPath("Resources/none.bmp"));
        FAIL();
    } catch (const com::ComError& error) {
        EXPECT_EQ(error.Number(), errFileNotFound);
    }
}

TEST_F(ToolkitTest, ProgressBarAndMenuCheckTheirRanges) {
    ProgressBar& progress = Add<ProgressBar>("prg");
    EXPECT_THROW(progress.Value(101), com::ComError);
    EXPECT_THROW(progress.Max(0), com::ComError);
    Menu& menu = Add<Menu>("mnu");
    Menu::Item help;
    help.caption = "Help\tShift+F1";
    menu.AddItem(help);
    Menu::Item disabled;
    disabled.caption = "Disabled";
    disabled.enabled = false;
    menu.AddItem(disabled);
    menu.ItemClick.Connect([&](int32_t number) { m_Events.push_back("item " + std::to_string(number)); });
    menu.UserChoose(1);
    menu.UserChoose(2);
    menu.UserChoose(3);
    EXPECT_EQ(m_Events, std::vector<std::string>{"item 1"});
    EXPECT_THROW(menu.GetItem(3), com::ComError);
}

// ---- colours, text metrics, display list
// -------------------------------------------------------------------------------------

TEST(ColorTest, SystemAndPlainColoursResolveThroughOnePalette) {
    struct Case {
        OleColor color;
        Rgb rgb;
    };
    const Case cases[] = {{vbButtonFace, {192, 192, 192}}, {vbWindowBackground, {255, 255, 255}},
                          {vbGrayText, {128, 128, 128}},   {RgbColor(1, 2, 3), {1, 2, 3}},
                          {0x800000FF, {0, 0, 0}},         {0x01000000, {0, 0, 0}}};
    for (const Case& c : cases) {
        EXPECT_EQ(ResolveColor(c.color), c.rgb) << std::hex << c.color;
    }
}

TEST(ScreenMetricsTest, TextWidthIsDeterministicAndInjectable) {
    const Font font;
    EXPECT_EQ(TextWidth("Connected", font), 9 * 82.5f);
    EXPECT_EQ(TextWidth("m³/h", font), 4 * 82.5f); // characters, not bytes
    {
        ScreenMetrics fixed;
        fixed.textWidth = [](std::string_view text, const Font&) {
            return static_cast<float>(text.size()) * 100;
        };
        fixed.twipsPerPixelX = 12;
        ScopedScreenMetrics scope(fixed);
        EXPECT_EQ(TextWidth("abc", font), 300.0f);
        EXPECT_EQ(PixelsToTwipsX(4), 48.0f);
    }
    EXPECT_EQ(PixelsToTwipsX(4), 60.0f);
}

TEST_F(ToolkitTest, PictureBoxPaintsIntoItsDisplayListClipped) {
    PictureBox& box = Add<PictureBox>("picBar");
    box.Move(0, 0, 300, 1500);
    box.Paint.Connect([&] {
        box.Canvas().FillBox(0, 1000, 300, 2000, RgbColor(0, 128, 0)); // reaches below the box
        box.Canvas().FillBox(0, 1600, 300, 1700, vbGrayText);          // wholly outside
        box.Canvas().Line(0, 750, 300, 750, RgbColor(255, 0, 0));
        box.Canvas().Text(10, 10, "100", vbButtonText);
    });
    box.Refresh();
    box.Refresh(); // a repaint starts from an empty list
    const auto& ops = box.Canvas().Ops();
    ASSERT_EQ(ops.size(), 3u);
    EXPECT_EQ(std::get<FillBoxOp>(ops[0]), (FillBoxOp{0, 1000, 300, 1500, RgbColor(0, 128, 0)}));
    EXPECT_EQ(std::get<LineOp>(ops[1]).widthPixels, 1.0f);
    EXPECT_EQ(std::get<TextOp>(ops[2]).text, "100");
}

} // namespace
} // namespace platform::ui
