// User input through the widgets reaches the model's events; changes from code never come back as
// user events; run-time changes of the collection and the view's size follow.
#include "QtTestSupport.h"

#include "platform/ui/CommonControls.h"
#include "platform/ui/StdControls.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace frame::qt::test {
namespace {

namespace ui = platform::ui;

class Input : public MirrorFixture {
protected:
    void SetUp() override { Load("ctlAllKinds.design.xml"); }

    // Records "<control> <event>" for the events the cases look at.
    void Record() {
        auto log = [this](const char* text) { return [this, text] { m_Events.emplace_back(text); }; };
        Get<ui::CommandButton>("cmdApply").Click.Connect(log("cmdApply Click"));
        Get<ui::CheckBox>("chkCycle").Click.Connect(log("chkCycle Click"));
        Get<ui::OptionButton>("optMode", 0).Click.Connect(log("optMode(0) Click"));
        Get<ui::OptionButton>("optMode", 1).Click.Connect(log("optMode(1) Click"));
        Get<ui::TextBox>("txtLog").Change.Connect(log("txtLog Change"));
        Get<ui::ComboBox>("cboUnit").Click.Connect(log("cboUnit Click"));
        Get<ui::ListBox>("lstItems").Click.Connect(log("lstItems Click"));
        Get<ui::VScrollBar>("VScroll").Change.Connect(log("VScroll Change"));
        Get<ui::TabStrip>("TabStrip").Click.Connect(log("TabStrip Click"));
        Get<ui::Menu>("mnuContext").ItemClick.Connect([this](int32_t n) {
            m_Events.push_back("mnuContext Click " + std::to_string(n));
        });
    }
    std::vector<std::string> m_Events;
};

struct UserCase {
    const char* name;
    std::function<void(Input&)> act;
    std::vector<std::string> events;
    std::function<void(Input&)> check;
};

void PrintTo(const UserCase& c, std::ostream* os) {
    *os << c.name;
}

class UserInput : public Input, public ::testing::WithParamInterface<UserCase> {};

TEST_P(UserInput, ReachesTheModelAndTheWidgetShowsTheModel) {
    Record();
    GetParam().act(*this);
    EXPECT_EQ(m_Events, GetParam().events);
    GetParam().check(*this);
}

const UserCase kUserCases[] = {
    {"ButtonClick",
     [](Input& t) {
         auto& u = t;
         SendClick(u.WidgetOf(u.Get<ui::CommandButton>("cmdApply")));
     },
     {"cmdApply Click"},
     [](Input&) {}},
    {"CheckBoxClickTogglesInTheModel",
     [](Input& t) {
         auto& u = t;
         QWidget* box = u.WidgetOf(u.Get<ui::CheckBox>("chkCycle"));
         SendClick(box, QPoint(6, box->height() / 2)); // on the box itself
     },
     {"chkCycle Click"},
     [](Input& t) {
         auto& u = t;
         auto& box = u.Get<ui::CheckBox>("chkCycle");
         EXPECT_EQ(box.Value(), ui::vbUnchecked);
         EXPECT_EQ(u.WidgetOf<QCheckBox>(box)->checkState(), Qt::Unchecked);
     }},
    {"OptionClickClearsTheOtherOption",
     [](Input& t) {
         auto& u = t;
         QWidget* option = u.WidgetOf(u.Get<ui::OptionButton>("optMode", 1));
         SendClick(option, QPoint(6, option->height() / 2));
     },
     {"optMode(1) Click"},
     [](Input& t) {
         auto& u = t;
         EXPECT_FALSE(u.Get<ui::OptionButton>("optMode", 0).Value());
         EXPECT_FALSE(u.WidgetOf<QRadioButton>(u.Get<ui::OptionButton>("optMode", 0))->isChecked());
         EXPECT_TRUE(u.WidgetOf<QRadioButton>(u.Get<ui::OptionButton>("optMode", 1))->isChecked());
     }},
    {"ClickingAListItemSelectsIt",
     [](Input& t) {
         auto& u = t;
         auto* list = u.WidgetOf<QListWidget>(u.Get<ui::ListBox>("lstItems"));
         SendClick(list->viewport(), list->visualItemRect(list->item(1)).center());
     },
     {"lstItems Click"},
     [](Input& t) { EXPECT_EQ(t.Get<ui::ListBox>("lstItems").ListIndex(), 1); }},
    {"PickingAComboEntrySelectsIt",
     [](Input& t) {
         auto& u = t;
         auto* combo = u.WidgetOf<QComboBox>(u.Get<ui::ComboBox>("cboUnit"));
         combo->setCurrentIndex(1); // what the pop-up does before it reports the pick
         Q_EMIT combo->activated(1);
     },
     {"cboUnit Click"},
     [](Input& t) { EXPECT_EQ(t.Get<ui::ComboBox>("cboUnit").Text(), "l/s"); }},
    {"ClickingATabSelectsIt",
     [](Input& t) {
         auto& u = t;
         QWidget* strip = u.WidgetOf(u.Get<ui::TabStrip>("TabStrip"));
         auto* bar = strip->findChild<QTabBar*>();
         SendClick(bar, bar->tabRect(2).center());
     },
     {"TabStrip Click"},
     [](Input& t) {
         EXPECT_EQ(t.Get<ui::TabStrip>("TabStrip").SelectedItem()->Key(), "ctlProfilFunctionBlockAI1");
     }},
    {"TypingAtTheCaretIsTheModelsTyping",
     [](Input& t) {
         auto& u = t;
         SendKey(u.WidgetOf(u.Get<ui::TextBox>("txtLog")), Qt::Key_X, Qt::NoModifier, "X");
     },
     {"txtLog Change"},
     [](Input& t) {
         auto& u = t;
         auto& box = u.Get<ui::TextBox>("txtLog");
         EXPECT_EQ(box.Text(), "Xfirst line");
         EXPECT_EQ(box.SelStart(), 1);
     }},
    {"ArrowStepOfTheScrollBar",
     [](Input& t) {
         auto& u = t;
         u.WidgetOf<QScrollBar>(u.Get<ui::VScrollBar>("VScroll"))
             ->triggerAction(QAbstractSlider::SliderSingleStepAdd);
     },
     {"VScroll Change"},
     [](Input& t) {
         auto& u = t;
         auto& bar = u.Get<ui::VScrollBar>("VScroll");
         EXPECT_EQ(bar.Value(), 10); // one SmallChange
         EXPECT_EQ(u.WidgetOf<QScrollBar>(bar)->value(), 10);
     }},
    {"ChoosingAMenuEntry",
     [](Input& t) {
         auto& u = t;
         auto* menu = u.WidgetOf<QMenu>(u.Get<ui::Menu>("mnuContext"));
         menu->actions().at(0)->trigger();
         menu->actions().at(1)->trigger(); // disabled in the design: nothing
     },
     {"mnuContext Click 1"},
     [](Input&) {}},
};

INSTANTIATE_TEST_SUITE_P(Kinds, UserInput, ::testing::ValuesIn(kUserCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Changes from code raise what the model raises, once; syncing the widgets adds nothing.
struct CodeCase {
    const char* name;
    std::function<void(Input&)> change;
    std::vector<std::string> events;
    std::function<void(Input&)> check;
};

void PrintTo(const CodeCase& c, std::ostream* os) {
    *os << c.name;
}

class CodeChange : public Input, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(CodeChange, NeverComesBackAsAUserEvent) {
    Record();
    GetParam().change(*this);
    EXPECT_EQ(m_Events, GetParam().events) << "raised by the model itself";
    m_Mirror->Sync();
    ProcessPending();
    EXPECT_EQ(m_Events, GetParam().events) << "the sync raised events";
    GetParam().check(*this);
}

const CodeCase kCodeCases[] = {
    {"CheckBoxValue",
     [](Input& t) { t.Get<ui::CheckBox>("chkCycle").Value(0); },
     {"chkCycle Click"},
     [](Input& t) {
         auto& u = t;
         EXPECT_EQ(u.WidgetOf<QCheckBox>(u.Get<ui::CheckBox>("chkCycle"))->checkState(), Qt::Unchecked);
     }},
    {"OptionValue",
     [](Input& t) { t.Get<ui::OptionButton>("optMode", 1).Value(true); },
     {"optMode(1) Click"},
     [](Input& t) {
         auto& u = t;
         EXPECT_TRUE(u.WidgetOf<QRadioButton>(u.Get<ui::OptionButton>("optMode", 1))->isChecked());
     }},
    {"ListIndex",
     [](Input& t) { t.Get<ui::ListBox>("lstItems").ListIndex(1); },
     {"lstItems Click"},
     [](Input& t) {
         auto& u = t;
         EXPECT_EQ(u.WidgetOf<QListWidget>(u.Get<ui::ListBox>("lstItems"))->currentRow(), 1);
     }},
    {"ComboListIndex",
     [](Input& t) { t.Get<ui::ComboBox>("cboUnit").ListIndex(1); },
     {"cboUnit Click"},
     [](Input& t) {
         auto& u = t;
         EXPECT_EQ(u.WidgetOf<QComboBox>(u.Get<ui::ComboBox>("cboUnit"))->currentIndex(), 1);
     }},
    {"SelectedTab",
     [](Input& t) {
         auto& strip = t.Get<ui::TabStrip>("TabStrip");
         strip.SelectedItem(strip.Tabs().Item(3));
     },
     {"TabStrip Click"},
     [](Input& t) {
         auto& u = t;
         EXPECT_EQ(u.WidgetOf(u.Get<ui::TabStrip>("TabStrip"))->findChild<QTabBar*>()->currentIndex(), 2);
     }},
    {"ScrollValue",
     [](Input& t) { t.Get<ui::VScrollBar>("VScroll").Value(500); },
     {"VScroll Change"},
     [](Input& t) {
         auto& u = t;
         EXPECT_EQ(u.WidgetOf<QScrollBar>(u.Get<ui::VScrollBar>("VScroll"))->value(), 500);
     }},
    {"AppendedText",
     [](Input& t) { t.Get<ui::TextBox>("txtLog").AppendText("\nsecond"); },
     {"txtLog Change"},
     [](Input& t) {
         auto& u = t;
         EXPECT_EQ(u.WidgetOf<QPlainTextEdit>(u.Get<ui::TextBox>("txtLog"))->toPlainText(),
                   QString("first line\nsecond"));
     }},
};

INSTANTIATE_TEST_SUITE_P(Kinds, CodeChange, ::testing::ValuesIn(kCodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Help is Shift+F1: the key reaches KeyDown with the toolkit's code and shift state.
TEST_F(Input, KeysReachKeyDownWithTheToolkitsCodes) {
    auto& button = Get<ui::CommandButton>("cmdApply");
    std::vector<std::pair<int16_t, int16_t>> keys;
    button.KeyDown.Connect([&keys](int16_t& code, int16_t shift) { keys.emplace_back(code, shift); });
    SendKey(WidgetOf(button), Qt::Key_F1, Qt::ShiftModifier);
    SendKey(WidgetOf(button), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_THAT(keys, ::testing::ElementsAre(std::pair<int16_t, int16_t>{112, ui::vbShiftMask},
                                             std::pair<int16_t, int16_t>{13, ui::vbCtrlMask}));
}

// A KeyDown handler that sets the code to 0 swallows the key: the widget never types it.
TEST_F(Input, ASwallowedKeyNeverReachesTheWidget) {
    auto& box = Get<ui::TextBox>("txtLog");
    box.KeyDown.Connect([](int16_t& code, int16_t) {
        if (code == 'Q') {
            code = 0;
        }
    });
    SendKey(WidgetOf(box), Qt::Key_Q, Qt::NoModifier, "q");
    SendKey(WidgetOf(box), Qt::Key_W, Qt::NoModifier, "w");
    EXPECT_EQ(box.Text(), "wfirst line");
    EXPECT_EQ(WidgetOf<QPlainTextEdit>(box)->toPlainText(), QString("wfirst line"));
}

// A disabled control takes no input: the widget is disabled and the model ignores the entry points.
TEST_F(Input, ADisabledControlShowsDisabled) {
    auto& button = Get<ui::CommandButton>("cmdApply");
    int clicks = 0;
    button.Click.Connect([&clicks] { ++clicks; });
    button.Enabled(false);
    m_Mirror->Sync();
    EXPECT_FALSE(WidgetOf(button)->isEnabled());
    SendClick(WidgetOf(button));
    EXPECT_EQ(clicks, 0);
}

// A Click handler that removes its own button: the widget whose signal is running is deleted only
// after the signal, and the mirror drops it.
TEST_F(Input, AControlRemovedByItsOwnClickHandlerLeavesSafely) {
    auto& button = Get<ui::CommandButton>("cmdApply");
    QPointer<QWidget> widget = WidgetOf(button);
    button.Click.Connect([this] { View().Controls().Remove("cmdApply"); });
    SendClick(widget);
    ASSERT_EQ(View().Controls().Find("cmdApply"), nullptr);
    ASSERT_FALSE(widget.isNull());
    EXPECT_FALSE(widget->isVisible());
    EXPECT_TRUE(ProcessUntil([&widget] { return widget.isNull(); }));
}

// Controls added at run time appear at the next sync, hidden until code shows them.
TEST_F(Input, AControlAddedAtRunTimeAppears) {
    ui::Control& added =
        View().Controls().Add("VB.CommandButton", "cmdAdded", View().Controls().Find("frmOuter"));
    added.Move(1800, 1300, 900, 300);
    m_Mirror->Sync();
    QWidget* widget = WidgetOf(added);
    ASSERT_NE(widget, nullptr);
    EXPECT_FALSE(widget->isVisibleTo(m_Mirror->Widget()));
    added.Visible(true);
    m_Mirror->Sync();
    EXPECT_TRUE(widget->isVisibleTo(m_Mirror->Widget()));
    EXPECT_EQ(widget->parentWidget(), WidgetOf(*View().Controls().Find("frmOuter")));
    EXPECT_EQ(widget->geometry(), QRect(120, 87, 60, 20));
}

// The user resizing the window resizes the view in twips.
TEST_F(Input, ResizingTheWindowResizesTheView) {
    m_Mirror->Widget()->resize(300, 200);
    EXPECT_FLOAT_EQ(View().ScaleWidth(), 4500);
    EXPECT_FLOAT_EQ(View().ScaleHeight(), 3000);
    // And the model's own resize comes back to the window, not as a user resize.
    View().SetExtent(6000, 4500);
    m_Mirror->Sync();
    EXPECT_EQ(m_Mirror->Widget()->size(), QSize(400, 300));
    EXPECT_FLOAT_EQ(View().ScaleWidth(), 6000);
}

} // namespace
} // namespace frame::qt::test
