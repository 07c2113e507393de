// The parameter site against a recording link: which controls it binds, in which order, and what reaches
// the links after binding, after Exit and when a link fails.
#include "platform/controls/ParameterControls.h"
#include "platform/controls/ctlParamHelp.h"
#include "platform/controls/ctlParamSite.h"
#include "platform/controls/ctlParameter.h"
#include "platform/runtime/DTMContext.h"
#include "platform/runtime/IPrivateParamLink.h"
#include "platform/ui/UiTrace.h"
#include "platform/ui/ViewDesign.h"
#include "tests/platform/runtime/RuntimeFakes.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform::controls {
namespace {

using platform::com::ComError;
using platform::runtime::DTMContext;
using platform::runtime::ElementPtr;
using platform::runtime::IPrivateParamLink;
using platform::runtime::testing::FakeElement;
namespace ui = platform::ui;

// What all links of one prototype share: the calls in order, the elements by tag, scripted failures.
struct LinkScript {
    std::vector<std::string> calls;
    std::map<std::string, ElementPtr> elements;
    std::string failUpdateOn; // a tag whose UpdateParameter raises
    std::function<void()> onTerminate;
};

// Records "<operation> <control index>" for every call; binds a control when its tag is in the script.
class RecordingLink : public IPrivateParamLink {
public:
    explicit RecordingLink(std::shared_ptr<LinkScript> script) : m_Script(std::move(script)) {}

    std::shared_ptr<IPrivateParamLink> IPrivateParamLink_GetNewParamLink() override {
        m_Script->calls.push_back("GetNewParamLink");
        return std::make_shared<RecordingLink>(m_Script);
    }
    ElementPtr IPrivateParamLink_DataElement() const override { return m_Element; }
    std::shared_ptr<com::Object> IPrivateParamLink_ParameterCtl() const override { return m_Control; }
    void IPrivateParamLink_InitLink(const std::shared_ptr<DTMContext>& context,
                                    const std::shared_ptr<com::Object>& control,
                                    const std::shared_ptr<com::Object>& images,
                                    const std::string& text) override {
        auto extender = std::dynamic_pointer_cast<ui::Extender>(control);
        ASSERT_TRUE(extender);
        ASSERT_TRUE(context);
        m_Place = std::to_string(extender->Index());
        const std::string tag = extender->ObjectAs<ctlParameter>()->parameterTag();
        auto imageList = std::dynamic_pointer_cast<ui::ImageList>(images);
        m_Script->calls.push_back("InitLink " + m_Place + " " + tag + " " + text + " images=" +
                                  std::to_string(imageList ? imageList->ListImages().Count() : -1));
        auto it = m_Script->elements.find(tag);
        if (it == m_Script->elements.end()) {
            throw ComError(91, "No parameter \"" + tag + "\"");
        }
        m_Element = it->second;
        m_Control = control;
        m_Tag = tag;
    }
    void IPrivateParamLink_TerminateLink() override {
        Record("TerminateLink");
        if (m_Script->onTerminate) {
            m_Script->onTerminate();
        }
    }
    void IPrivateParamLink_InitLanguageDependent(int32_t languageId) override {
        Record("InitLanguageDependent " + std::to_string(languageId));
    }
    void IPrivateParamLink_UpdateParameter() override {
        Record("UpdateParameter");
        if (m_Tag == m_Script->failUpdateOn) {
            throw ComError(1001, "update failed");
        }
    }
    void IPrivateParamLink_ValidateParameter() override { Record("ValidateParameter"); }

private:
    void Record(const std::string& operation) { m_Script->calls.push_back(operation + " " + m_Place); }

    std::shared_ptr<LinkScript> m_Script;
    ElementPtr m_Element;
    std::shared_ptr<com::Object> m_Control;
    std::string m_Place;
    std::string m_Tag;
};

constexpr const char* SiteDesign = R"(
<view name="ctlSiteView" width="6000" height="3000">
  <ctlParameter name="ctlParameter" index="0" left="120" top="120" width="4000" height="315" parametertag="A"/>
  <Frame name="frmGroup" left="120" top="600" width="5000" height="1500" caption="frmGroup">
    <ctlParameter name="ctlParameter" index="1" left="120" top="240" width="4000" height="315" parametertag="B"/>
    <ctlParameter name="ctlParameter" index="2" left="120" top="600" width="4000" height="315" parametertag="MISSING"/>
  </Frame>
  <Label name="lblInfo" left="120" top="2200" width="2000" height="255" caption="lblInfo"/>
  <ctlParameter name="ctlParameter" index="3" left="120" top="2500" width="4000" height="315" parametertag="B"/>
  <ctlParamHelp name="ctlParamHelp1" left="4500" top="120" width="495" height="735" autoposition="15"/>
  <ctlParamSite name="ctlParamSite1"/>
</view>)";

class SiteView : public ui::UserControl {
public:
    explicit SiteView(const ui::KindRegistry& kinds) : UserControl("ctlSiteView") {
        SetKinds(&kinds);
        Initialize();
        ui::LoadDesign(*this, SiteDesign, kinds);
    }
    ctlParamSite& Site() { return *Get<ui::Extender>("ctlParamSite1").ObjectAs<ctlParamSite>(); }
    ctlParameter& Param(int16_t index) {
        return *Get<ui::Extender>("ctlParameter", index).ObjectAs<ctlParameter>();
    }
};

class ParamSiteTest : public ::testing::Test {
protected:
    ParamSiteTest() {
        RegisterParameterControls(kinds, classes);
        context->InstallFolder(DTM_TEST_INSTALL_DIR);
        script->elements["A"] = elementA;
        script->elements["B"] = elementB;
        view = std::make_shared<SiteView>(kinds);
    }

    void InitSite() {
        std::string invokeId = "view-1";
        view->Site().Init(context, invokeId, prototype);
        script->calls.clear();
    }

    std::vector<std::string> trace;
    ui::ScopedTraceSink traceSink{[this](const std::string& line) { trace.push_back(line); }};
    ui::KindRegistry kinds = ui::KindRegistry::WithBuiltins();
    com::ClassRegistry classes;
    std::shared_ptr<DTMContext> context = std::make_shared<DTMContext>();
    std::shared_ptr<LinkScript> script = std::make_shared<LinkScript>();
    std::shared_ptr<RecordingLink> prototype = std::make_shared<RecordingLink>(script);
    std::shared_ptr<FakeElement> elementA = std::make_shared<FakeElement>("A");
    std::shared_ptr<FakeElement> elementB = std::make_shared<FakeElement>("B");
    std::shared_ptr<SiteView> view;
};

TEST_F(ParamSiteTest, InitBindsEveryParameterControlOfTheViewInCollectionOrder) {
    std::string invokeId = "view-1";
    view->Site().Init(context, invokeId, prototype);

    // A fresh link per parameter control, bound and then updated; the label, help and site are skipped.
    EXPECT_EQ(script->calls, (std::vector<std::string>{
                                 "GetNewParamLink", "InitLink 0 A view-1 images=14", "UpdateParameter 0",
                                 "GetNewParamLink", "InitLink 1 B view-1 images=14", "UpdateParameter 1",
                                 "GetNewParamLink", "InitLink 2 MISSING view-1 images=14", "GetNewParamLink",
                                 "InitLink 3 B view-1 images=14", "UpdateParameter 3"}));
    EXPECT_EQ(view->Site().Links().size(), 3u);
    // The control whose tag names nothing stays unbound, inert and empty, and says so in the trace.
    EXPECT_TRUE(view->Param(2).Locked());
    EXPECT_FALSE(view->Param(2).AcceptsInput());
    EXPECT_TRUE(view->Param(2).Value().IsEmpty());
    ASSERT_EQ(trace.size(), 1u);
    EXPECT_NE(trace[0].find("ctlParameter(2)"), std::string::npos) << trace[0];
    EXPECT_NE(trace[0].find("MISSING"), std::string::npos) << trace[0];
    EXPECT_FALSE(view->Param(0).Locked());
}

TEST_F(ParamSiteTest, StatusPicturesKeepTheirIdentityAcrossInits) {
    InitSite();
    const auto images = view->Site().StatusImages();
    ASSERT_TRUE(images);
    for (const std::string_view key : ParamStatusKeys) {
        EXPECT_TRUE(images->ListImages().Exists(key)) << key;
    }
    const ui::PicturePtr blank = images->Picture("Blank");
    InitSite();
    EXPECT_EQ(view->Site().StatusImages()->Picture("Blank"), blank);
}

TEST_F(ParamSiteTest, AMissingPictureIsTracedAndLeftOut) {
    context->InstallFolder("/nonexistent-install");
    InitSite();
    EXPECT_EQ(view->Site().StatusImages()->ListImages().Count(), 0);
    // 14 pictures and the unbound control.
    EXPECT_EQ(trace.size(), 15u);
    EXPECT_EQ(view->Site().Links().size(), 3u);
}

TEST_F(ParamSiteTest, CallsReachTheLinksTheyConcern) {
    InitSite();
    struct Case {
        const char* name;
        std::function<void(ctlParamSite&)> call;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"element B",
         [this](ctlParamSite& s) { s.ParameterChanged(elementB); },
         {"UpdateParameter 1", "UpdateParameter 3"}},
        {"element A", [this](ctlParamSite& s) { s.ParameterChanged(elementA); }, {"UpdateParameter 0"}},
        {"unbound element",
         [](ctlParamSite& s) { s.ParameterChanged(std::make_shared<FakeElement>("A")); },
         {}},
        {"whole set",
         [](ctlParamSite& s) { s.ParameterSetChanged(); },
         {"UpdateParameter 0", "UpdateParameter 1", "UpdateParameter 3"}},
        {"validate",
         [](ctlParamSite& s) { s.ValidateParameters(); },
         {"ValidateParameter 0", "ValidateParameter 1", "ValidateParameter 3"}},
        {"language",
         [](ctlParamSite& s) {
             int32_t id = 1031;
             s.SetLanguage(id);
         },
         {"InitLanguageDependent 1031 0", "InitLanguageDependent 1031 1", "InitLanguageDependent 1031 3"}},
    };
    for (const Case& c : cases) {
        script->calls.clear();
        c.call(view->Site());
        EXPECT_EQ(script->calls, c.expected) << c.name;
    }
}

TEST_F(ParamSiteTest, AfterExitNoCallReachesALink) {
    InitSite();
    view->Site().Exit();
    EXPECT_EQ(script->calls,
              (std::vector<std::string>{"TerminateLink 0", "TerminateLink 1", "TerminateLink 3"}));
    EXPECT_TRUE(view->Site().Links().empty());

    script->calls.clear();
    bool enable = false;
    int32_t language = 1033;
    view->Site().Exit();
    view->Site().ParameterChanged(elementA);
    view->Site().ParameterSetChanged();
    view->Site().ValidateParameters();
    view->Site().SetLanguage(language);
    view->Site().EnableControls(enable);
    EXPECT_TRUE(script->calls.empty());
}

TEST_F(ParamSiteTest, AChangeAnnouncedWhileExitingFindsNoLink) {
    InitSite();
    // As the cycle's Clear does during ExitControls: the unbinding announces changes into the same view.
    script->onTerminate = [this] { view->Site().ParameterChanged(elementB); };
    view->Site().Exit();
    EXPECT_EQ(script->calls,
              (std::vector<std::string>{"TerminateLink 0", "TerminateLink 1", "TerminateLink 3"}));
}

TEST_F(ParamSiteTest, TerminatingTheViewExitsTheSite) {
    InitSite();
    view->Terminate();
    EXPECT_EQ(script->calls,
              (std::vector<std::string>{"TerminateLink 0", "TerminateLink 1", "TerminateLink 3"}));
}

TEST_F(ParamSiteTest, AFailingLinkDoesNotKeepTheOthersFromTheirCall) {
    InitSite();
    script->failUpdateOn = "A";
    try {
        view->Site().ParameterSetChanged();
        FAIL() << "the link's error must reach the caller";
    } catch (const ComError& error) {
        EXPECT_EQ(error.Number(), 1001);
    }
    EXPECT_EQ(script->calls,
              (std::vector<std::string>{"UpdateParameter 0", "UpdateParameter 1", "UpdateParameter 3"}));
}

TEST_F(ParamSiteTest, EnableControlsIsKeptApartFromTheLinksLock) {
    InitSite();
    ctlParameter& free = view->Param(0);
    ctlParameter& locked = view->Param(1);
    locked.Locked(true); // as a link locks it (user level, write locking, pending command)

    bool enable = false;
    view->Site().EnableControls(enable);
    EXPECT_FALSE(free.AcceptsInput());
    EXPECT_FALSE(free.Locked()); // the link's lock state is not touched

    // A link update meanwhile does not re-enable input that the site disabled.
    free.Locked(false);
    EXPECT_FALSE(free.AcceptsInput());

    enable = true;
    view->Site().EnableControls(enable);
    EXPECT_TRUE(free.AcceptsInput());
    EXPECT_FALSE(locked.AcceptsInput()); // "enabled again" does not unlock what the link keeps locked
    EXPECT_TRUE(script->calls.empty());
}

TEST_F(ParamSiteTest, ASiteDisabledBeforeInitBindsItsControlsDisabled) {
    bool enable = false;
    view->Site().EnableControls(enable);
    InitSite();
    EXPECT_FALSE(view->Param(0).AcceptsInput());
    EXPECT_FALSE(view->Site().ControlsEnabled());
}

TEST_F(ParamSiteTest, ASecondInitUnbindsTheFirstLinks) {
    InitSite();
    std::string invokeId = "view-2";
    view->Site().Init(context, invokeId, prototype);
    ASSERT_GE(script->calls.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(script->calls.begin(), script->calls.begin() + 4),
              (std::vector<std::string>{"TerminateLink 0", "TerminateLink 1", "TerminateLink 3",
                                        "GetNewParamLink"}));
    EXPECT_EQ(view->Site().Links().size(), 3u);
}

TEST_F(ParamSiteTest, InitWithoutContextOrLinkRaises) {
    std::string invokeId = "view-1";
    EXPECT_THROW(view->Site().Init(nullptr, invokeId, prototype), ComError);
    EXPECT_THROW(view->Site().Init(context, invokeId, nullptr), ComError);
    EXPECT_TRUE(script->calls.empty());
}

} // namespace
} // namespace platform::controls
