// Captions from the dictionary: which controls take them, the keys of array members and tabs, references,
// and what a missing key leaves; the same through a view's Init and language change.
#include "tests/views/ViewBaseTestSupport.h"

#include "platform/ui/CommonControls.h"
#include "platform/ui/StdControls.h"
#include "views/framework/LanguageCaptions.h"
#include "views/framework/ctlSeparator.h"

#include <gmock/gmock.h>

namespace views::testing {
namespace {

class LanguageCaptionsTest : public ViewFixture {
protected:
    std::string CaptionOf(const ui::UserControl& view, const std::string& name) const {
        return view.Controls().Item(name).Caption();
    }
};

TEST_F(LanguageCaptionsTest, CaptionsFollowTheDictionaryKeysOfTheControlNames) {
    auto view = MakeSample();
    SetControlsLanguage(*context, "ctlSampleView_", view->Controls());
    struct Case {
        const char* name;
        std::optional<int16_t> index;
        const char* caption;
    };
    const Case cases[] = {
        {"frmGroup", std::nullopt, "Group"},
        {"lblArr", 0, "design arr0"},         // "ctlSampleView_lblArr_0" has no entry
        {"lblArr", 1, "Second of the array"}, // the index follows the name
        {"cmdGo", std::nullopt, "Go %1"},     // placeholders stay
        {"chkRefs", std::nullopt, "$(missing_key)m3/h"},
        {"optNested", std::nullopt, "[$(key_unit)]"}, // inserted text is not expanded again
        {"lblBlockName", std::nullopt, "dictionary block"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& control =
            c.index ? view->Controls().Item(c.name, *c.index) : view->Controls().Item(c.name);
        EXPECT_EQ(control.Caption(), c.caption);
    }
    // A text box is no caption-bearing kind, even with an entry under its key.
    EXPECT_EQ(view->Get<ui::TextBox>("txtInput").Caption(), "");
    const auto& tabs = view->Get<ui::TabStrip>("tabMain").Tabs();
    EXPECT_EQ(tabs.Item(1)->Caption(), "Tab one");
    EXPECT_EQ(tabs.Item(2)->Caption(), "design tab2");
    EXPECT_EQ(tabs.Item(3)->Caption(), "Tab m3/h");
}

TEST_F(LanguageCaptionsTest, KeysAndKinds) {
    auto view = MakeSample();
    EXPECT_EQ(CaptionKey("ctlAddress_", view->Controls().Item("frmGroup")), "ctlAddress_frmGroup");
    EXPECT_EQ(CaptionKey("p_", view->Controls().Item("lblArr", 1)), "p_lblArr_1");
    struct Case {
        const char* name;
        CaptionKind kind;
    };
    const Case cases[] = {{"frmGroup", CaptionKind::Caption},   {"cmdGo", CaptionKind::Caption},
                          {"chkRefs", CaptionKind::Caption},    {"optNested", CaptionKind::Caption},
                          {"tabMain", CaptionKind::Tabs},       {"txtInput", CaptionKind::None},
                          {"ctlParamSite1", CaptionKind::None}, {"ctlHeadline", CaptionKind::None}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CaptionKindOf(view->Controls().Item(c.name)), c.kind);
    }
}

TEST_F(LanguageCaptionsTest, ASecondLanguageKeepsCaptionsWithoutText) {
    auto view = MakeSample();
    ASSERT_TRUE(view->IDtmActiveXControl_Init("view-1", "", dtm));
    EXPECT_EQ(CaptionOf(*view, "frmGroup"), "Group");
    view->Controls().Item("lblArr", 0).Caption("earlier language");
    context->GUIManager().SetLanguage(1031); // switches the dictionary and tells the view
    EXPECT_EQ(CaptionOf(*view, "frmGroup"), "Gruppe");
    EXPECT_EQ(view->Controls().Item("lblArr", 0).Caption(), "earlier language");
}

TEST_F(LanguageCaptionsTest, ASeparatorOnAViewTakesItsTitleFromTheDictionary) {
    auto separator = std::make_shared<ctlSeparator>();
    separator->Caption("design");
    ui::ControlCollection& controls = separator->Controls();
    SetControlsLanguage(*context, "ctlSeparator_", controls);
    EXPECT_EQ(separator->Caption(), "Separator title");

    // Sited on another view, the separator's key is that view's prefix and its control name.
    auto host = MakeSample();
    auto& sited = host->Controls().Add("RX38T906_4_02.ctlSeparator", "sepOne");
    host->Controls().Add("RX38T906_4_02.ctlSeparator", "sepTwo");
    platform::os::WriteTextFile(
        context->InstallFolder() + "/Dictionary/TestDict1033.xml",
        DictionaryText("1033").insert(std::string("<dictionary language=\"1033\"><keys>").size(),
                                      "<entry key=\"ctlSampleView_sepOne\" text=\"One\"/>"));
    ASSERT_TRUE(context->Dictionary().Load(*context, "TestDict"));
    SetControlsLanguage(*context, "ctlSampleView_", host->Controls());
    EXPECT_EQ(dynamic_cast<ui::Extender&>(sited).ObjectAs<ctlSeparator>()->Caption(), "One");
    EXPECT_EQ(host->Controls().Item("sepTwo").Caption(), "");
}

} // namespace
} // namespace views::testing
