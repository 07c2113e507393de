// The parameter control on its own: the events user input raises, input refused while locked or disabled,
// what each control type shows, the design bag and the kinds' registration.
#include "platform/controls/ParameterControls.h"
#include "platform/controls/ctlParamSite.h"
#include "platform/controls/ctlParameter.h"
#include "platform/ui/UiTrace.h"
#include "platform/ui/ViewDesign.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::controls {
namespace {

using platform::com::ComError;
using platform::com::Variant;
namespace ui = platform::ui;

constexpr const char* ParameterDesign = R"(
<view name="ctlParamView" width="6000" height="2000">
  <ctlParameter name="ctlParameter" index="0" left="120" top="120" width="4000" height="315"
                parametertag="FUNC/%d/%ch/LO_LIM" labeltext="FUNC/%d/%ch/LO_LIM" labelwidth="-50" unittext="Unit"/>
  <ctlParameter name="ctlParameter" index="1" left="120" top="480" width="4000" height="315"
                parametertag="PHYS/TAG_DESC" controltype="5" locked="true" valueformat="&quot;0.0&quot;"/>
  <ctlParamSite name="ctlParamSite1"/>
</view>)";

class ParamView : public ui::UserControl {
public:
    explicit ParamView(const ui::KindRegistry& kinds) : UserControl("ctlParamView") {
        SetKinds(&kinds);
        Initialize();
        ui::LoadDesign(*this, ParameterDesign, kinds);
    }
    ctlParameter& Param(int16_t index) {
        return *Get<ui::Extender>("ctlParameter", index).ObjectAs<ctlParameter>();
    }
    ui::Extender& Extender(int16_t index) { return Get<ui::Extender>("ctlParameter", index); }
};

// Records every ObjectEvent as "<name>(<args>)".
class ParameterTest : public ::testing::Test {
protected:
    ParameterTest() {
        RegisterParameterControls(kinds, classes);
        view = std::make_shared<ParamView>(kinds);
        control().ObjectEvent.Connect([this](const std::string& name, std::vector<Variant>& args) {
            std::string line = name + "(";
            for (std::size_t i = 0; i < args.size(); ++i) {
                line += (i > 0 ? "," : "") + com::CStr(args[i]);
            }
            events.push_back(line + ")");
            if (onEvent) {
                onEvent(name, args);
            }
        });
    }
    ctlParameter& control() { return view->Param(0); }

    std::vector<std::string> trace;
    ui::ScopedTraceSink traceSink{[this](const std::string& line) { trace.push_back(line); }};
    ui::KindRegistry kinds = ui::KindRegistry::WithBuiltins();
    com::ClassRegistry classes;
    std::shared_ptr<ParamView> view;
    std::vector<std::string> events;
    std::function<void(const std::string&, std::vector<Variant>&)> onEvent;
};

TEST_F(ParameterTest, UserInputRaisesTheEventsTheLinkHandles) {
    struct Case {
        const char* name;
        int32_t controlType;
        std::function<void(ctlParameter&)> input;
        std::vector<std::string> events;
        Variant value;
    };
    const std::vector<Case> cases = {
        {"typing",
         pctSingleValue,
         [](ctlParameter& c) {
             c.UserType("1");
             c.UserType("12");
         },
         {"StartEdit()", "Change()", "Change()"},
         Variant("12")},
        {"enter ends the edit",
         pctSingleValue,
         [](ctlParameter& c) {
             c.UserType("7");
             c.UserKeyDown(13, 0);
         },
         {"StartEdit()", "Change()", "KeyDown(13,0)", "EndEdit(True)"},
         Variant("7")},
        {"escape cancels and restores",
         pctSingleValue,
         [](ctlParameter& c) {
             c.UserType("7");
             c.UserKeyDown(27, 0);
         },
         {"StartEdit()", "Change()", "KeyDown(27,0)", "EndEdit(False)"},
         Variant(int32_t{5})},
        {"focus leaves",
         pctSingleValue,
         [](ctlParameter& c) {
             c.UserType("8");
             c.UserEndEdit(true);
             c.UserEndEdit(true); // no second end
         },
         {"StartEdit()", "Change()", "EndEdit(True)"},
         Variant("8")},
        {"list entry",
         pctValueList,
         [](ctlParameter& c) { c.UserSelectEntry(3); },
         {"Click()"},
         Variant(int32_t{3})},
        {"check box",
         pctBooleanValue,
         [](ctlParameter& c) { c.UserSetChecked(true); },
         {"Click()"},
         Variant::Boolean(true)},
        {"bit", pctBitList, [](ctlParameter& c) { c.UserSetBit(2, true); }, {"Click()"}, Variant("1|0|1")},
        {"command",
         pctDeviceCommand,
         [](ctlParameter& c) { c.UserPressCommand(); },
         {"Click()"},
         Variant(int32_t{5})},
        {"typing into a list",
         pctValueList,
         [](ctlParameter& c) { c.UserType("x"); },
         {},
         Variant(int32_t{5})},
        {"help key",
         pctSingleValue,
         [](ctlParameter& c) { c.UserKeyDown(KeyCodeF1, 1); },
         {"KeyDown(112,1)"},
         Variant(int32_t{5})},
    };
    for (const Case& c : cases) {
        events.clear();
        control().ControlType(c.controlType);
        control().DisplayedValue(c.controlType == pctBitList ? Variant("1|0") : Variant(int32_t{5}));
        c.input(control());
        EXPECT_EQ(events, c.events) << c.name;
        EXPECT_EQ(control().Value(), c.value) << c.name;
    }
}

TEST_F(ParameterTest, EditingInputIsRefusedWithoutInputButHelpStillWorks) {
    control().AddMenuItem("Help");
    const std::vector<std::pair<const char*, std::function<void()>>> states = {
        {"locked", [this] { control().Locked(true); }},
        {"disabled by the site", [this] { control().InputEnabled(false); }},
        {"extender disabled", [this] { view->Extender(0).Enabled(false); }},
    };
    for (const auto& [name, makeInert] : states) {
        control().Locked(false);
        control().InputEnabled(true);
        view->Extender(0).Enabled(true);
        makeInert();
        events.clear();
        control().UserType("1");
        control().UserSelectEntry(1);
        control().UserSetChecked(true);
        control().UserPressCommand();
        control().UserKeyDown(KeyCodeF1, 1);
        control().UserMenuClick(1);
        control().UserMenuClick(2); // no such entry
        EXPECT_EQ(events, (std::vector<std::string>{"KeyDown(112,1)", "MenuClick(1)"})) << name;
    }
}

TEST_F(ParameterTest, AHandlerCanSwallowTheKeyAndItsFailureStaysInside) {
    onEvent = [](const std::string& name, std::vector<Variant>& args) {
        if (name == "KeyDown") {
            args[0] = Variant::Integer(0);
        }
        if (name == "Change") {
            throw ComError(1002, "handler broke");
        }
    };
    EXPECT_EQ(control().UserKeyDown(KeyCodeF1, 1), 0);
    EXPECT_NO_THROW(control().UserType("1"));
    ASSERT_EQ(trace.size(), 1u);
    EXPECT_NE(trace[0].find("ctlParameter(0)_Change"), std::string::npos) << trace[0];
    EXPECT_NE(trace[0].find("1002"), std::string::npos) << trace[0];
}

TEST_F(ParameterTest, TypedTextFollowsMaximumLengthAndUpperCase) {
    control().ValueMaxLength(4);
    control().ValueUpperCase(true);
    control().UserType("abcäefg");
    EXPECT_EQ(control().Value(), Variant("ABCÄ"));
    EXPECT_THROW(control().ValueMaxLength(-1), ComError);
}

TEST_F(ParameterTest, EachControlTypeShowsItsValue) {
    struct Case {
        const char* name;
        int32_t controlType;
        Variant value;
        std::string format;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"number", pctSingleValue, Variant(1.25), "", "1.25"},
        {"formatted", pctSingleValue, Variant(1.25f), "0.0", "1.3"},
        {"format ignored for text", pctSingleValue, Variant("abc"), "0.0", "abc"},
        {"empty", pctSingleValue, Variant(), "", ""},
        {"bytes", pctSingleValue, Variant::ByteArray({0x01, 0xAB}), "", "01 AB"},
        {"list entry", pctValueList, Variant::Byte(2), "", "Two"},
        {"list without entry", pctValueList, Variant::Byte(9), "", "9"},
        {"set bits", pctBitList, Variant("1|0|1|0|1"), "", "Zero, Two, 4"},
        {"checked", pctBooleanValue, Variant::Boolean(true), "", "1"},
    };
    control().ValueListText("0:Zero|2:Two|x:skipped|3");
    for (const Case& c : cases) {
        control().ControlType(c.controlType);
        control().NumberFormat(c.format);
        control().DisplayedValue(c.value);
        EXPECT_EQ(control().DisplayText(), c.expected) << c.name;
    }
}

TEST_F(ParameterTest, TheDesignBagKeepsNotStoredApartFromStored) {
    ctlParameter& first = view->Param(0);
    EXPECT_EQ(first.parameterTag(), "FUNC/%d/%ch/LO_LIM");
    EXPECT_EQ(first.LabelText(), "FUNC/%d/%ch/LO_LIM");
    EXPECT_EQ(first.LabelWidth(), -50);
    EXPECT_FALSE(first.UnitWidth().has_value());
    EXPECT_EQ(first.UnitText(), "Unit");
    EXPECT_EQ(first.ControlType(), pctSingleValue);
    EXPECT_FALSE(first.Locked());

    ctlParameter& second = view->Param(1);
    EXPECT_EQ(second.ControlType(), pctDeviceCommand);
    EXPECT_TRUE(second.Locked());
    EXPECT_EQ(second.NumberFormat(), "\"0.0\"");
    EXPECT_FALSE(second.LabelWidth().has_value());

    com::PropertyBag bag;
    view->Extender(0).Object()->Save(bag);
    EXPECT_TRUE(bag.Contains("labelwidth"));
    EXPECT_FALSE(bag.Contains("unitwidth"));
    EXPECT_FALSE(bag.Contains("controltype")); // the default is not written
}

TEST_F(ParameterTest, MembersCheckTheirValues) {
    EXPECT_THROW(control().ControlType(6), ComError);
    EXPECT_THROW(control().ControlType(-1), ComError);
    EXPECT_THROW(control().MenuItemText(1), ComError);
    control().AddMenuItem("");
    control().MenuItemText(1, "Help\tShift+F1");
    EXPECT_EQ(control().MenuItemText(1), "Help\tShift+F1");
    control().RemoveMenuItems();
    EXPECT_EQ(control().MenuItemCount(), 0);
}

TEST_F(ParameterTest, VisibilityFollowsTheViewAndTheElementsValidity) {
    ui::Extender& extender = view->Extender(0);
    control().ApplyVisibility(control().ShownState(), false);
    EXPECT_FALSE(extender.Visible());
    EXPECT_TRUE(control().ShownState()); // the view still wants it shown
    control().ApplyVisibility(control().ShownState(), true);
    EXPECT_TRUE(extender.Visible());

    extender.Visible(false); // the view hides it itself
    control().ApplyVisibility(control().ShownState(), true);
    EXPECT_FALSE(extender.Visible());
}

TEST_F(ParameterTest, PaintShowsLabelValueUnitAndStatusPicture) {
    auto picture = std::make_shared<ui::Picture>("Blank.bmp", ui::PictureFormat::Bitmap, 16, 16);
    control().LabelText("Low limit");
    control().UnitText("m3/h");
    control().DisplayedValue(Variant(2.5));
    control().StatusIcon(picture);
    std::vector<std::string> texts;
    const ui::PictureOp* drawn = nullptr;
    for (const ui::DrawOp& op : control().Canvas().Ops()) {
        if (const auto* text = std::get_if<ui::TextOp>(&op)) {
            texts.push_back(text->text);
        } else if (const auto* pictureOp = std::get_if<ui::PictureOp>(&op)) {
            drawn = pictureOp;
        }
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Low limit", "2.5", "m3/h"}));
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->picture, picture);
    EXPECT_FLOAT_EQ(drawn->x, 4000 - 240);
}

TEST_F(ParameterTest, RegisteredKindsLoadLintAndCreateByProgId) {
    EXPECT_TRUE(ui::LintDesignText(ParameterDesign, kinds).empty());
    const std::string badType = R"(<view name="v" width="100" height="100">
        <ctlParameter name="p" parametertag="X" controltype="2"/></view>)";
    EXPECT_FALSE(ui::LintDesignText(badType, kinds).empty());
    const std::string typo = R"(<view name="v" width="100" height="100">
        <ctlParameter name="p" parametertag="X" unitwith="0"/></view>)";
    EXPECT_FALSE(ui::LintDesignText(typo, kinds).empty());

    for (const char* name : {"ctlParameter", "ctlParamSite", "ctlParamHelp"}) {
        EXPECT_TRUE(classes.IsRegistered(std::string(com::ProgIdPrefix) + name)) << name;
        const ui::ControlKind* kind = kinds.Find(name);
        ASSERT_NE(kind, nullptr) << name;
        EXPECT_EQ(kind->category, ui::KindCategory::UserControl);
    }
    ui::Control& added = view->Controls().Add("RX38T906_4_02.ctlParameter", "ctlAdded");
    auto* extender = dynamic_cast<ui::Extender*>(&added);
    ASSERT_NE(extender, nullptr);
    EXPECT_TRUE(extender->ObjectAs<ctlParameter>());
}

} // namespace
} // namespace platform::controls
