// The about view and the no-more-windows notice: headline, information text, diagnosis state, warning
// text and icon, lock handling, embedded DTM controls, and the parameter tags of the online designs.
#include "views/online/ctlAbout.h"

#include "datamodel/DesignParameterCheck.h"
#include "datamodel/clsDataElement.h"
#include "dtm/DTMMain.h"
#include "platform/com/ClassRegistry.h"
#include "platform/controls/NavigationControls.h"
#include "platform/controls/ParameterControls.h"
#include "platform/controls/ctlHeadline.h"
#include "platform/controls/ctlParamSite.h"
#include "platform/controls/ctlParameter.h"
#include "platform/fdt/IDtmActiveXControl.h"
#include "platform/os/Paths.h"
#include "platform/os/VersionInfo.h"
#include "platform/runtime/DTMContext.h"
#include "platform/ui/Colors.h"
#include "platform/ui/ControlKinds.h"
#include "platform/ui/EmbeddedDesigns.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/ViewDesign.h"
#include "tests/dtm/DTMMainTestSupport.h"
#include "views/online/OnlineViewsA.h"
#include "views/online/ctlNoMoreWindows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace views {
namespace {

namespace com = platform::com;
namespace controls = platform::controls;
namespace ui = platform::ui;
using com::Variant;

constexpr const char* CRLF = "\r\n";

void RegisterKinds() {
    auto& kinds = ui::KindRegistry::Instance();
    auto& classes = com::ClassRegistry::Instance();
    controls::RegisterParameterControls(kinds, classes);
    controls::RegisterNavigationControls(kinds, classes);
    RegisterOnlineViewsA(classes, kinds);
}

// Stands for a DTM view placed on a frame-level view: records its Init and can refuse its release.
class FakeEmbeddedView : public ui::UserControl, public platform::fdt::IDtmActiveXControl {
public:
    static constexpr const char* ClassNameText = "ctlFakeEmbeddedView";
    FakeEmbeddedView() : UserControl(ClassNameText) {}

    bool IDtmActiveXControl_Init(const std::string& invokeId, const std::string& functionCall,
                                 const std::shared_ptr<platform::fdt::IDtm>& dtm) override {
        InvokeId = invokeId;
        FunctionCall = functionCall;
        Dtm = dtm;
        return false; // the host ignores the answer
    }
    bool IDtmActiveXControl_PrepareToRelease() override {
        ++ReleaseCalls;
        return !RefuseRelease;
    }

    std::string InvokeId, FunctionCall;
    std::shared_ptr<platform::fdt::IDtm> Dtm;
    bool RefuseRelease = false;
    int ReleaseCalls = 0;
};

class FrameViewTest : public ::testing::Test, protected dtm::testing::DtmFixtureBase {
protected:
    FrameViewTest() {
        RegisterKinds();
        com::ClassRegistry::Instance().Register(FakeEmbeddedView::ClassNameText,
                                                [] { return std::make_shared<FakeEmbeddedView>(); });
        Dtm = Configured();
        Context = Dtm->Context();
    }
    ~FrameViewTest() override {
        for (auto& view : Views) {
            for (const auto& control : view->Controls()) {
                if (auto* extender = dynamic_cast<ui::Extender*>(control.get())) {
                    if (auto fake = extender->ObjectAs<FakeEmbeddedView>()) {
                        fake->RefuseRelease = false;
                    }
                }
            }
            view->IDtmActiveXControl_PrepareToRelease();
            view->Terminate();
        }
        if (!m_Folder.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_Folder, ignored);
        }
    }

    // A view made by its ProgID, as the frame makes it; not initialised.
    template <class View> std::shared_ptr<View> Make() {
        auto view = std::dynamic_pointer_cast<View>(
            com::ClassRegistry::Instance().Create(std::string(com::ProgIdPrefix) + View::ClassNameText));
        EXPECT_TRUE(view) << View::ClassNameText;
        if (view) {
            Views.push_back(view);
        }
        return view;
    }
    template <class View> std::shared_ptr<View> Open(const std::string& invokeId) {
        auto view = Make<View>();
        if (view) {
            EXPECT_TRUE(view->IDtmActiveXControl_Init(invokeId, "", Dtm));
        }
        return view;
    }

    static std::shared_ptr<controls::ctlHeadline> HeadlineOf(const clsViewBase& view) {
        return view.Get<ui::Extender>("ctlHeadline").ObjectAs<controls::ctlHeadline>();
    }
    static std::shared_ptr<controls::ctlParamSite> SiteOf(const clsViewBase& view) {
        return view.Get<ui::Extender>("ctlParamSite1").ObjectAs<controls::ctlParamSite>();
    }
    std::string Text(const std::string& key) const {
        return Context->Dictionary().TryGetValue("keys", key, "text").value_or("<missing " + key + ">");
    }
    std::shared_ptr<datamodel::clsDataElement> Element(const std::string& path) const {
        auto element =
            std::dynamic_pointer_cast<datamodel::clsDataElement>(Context->Parameters().GetElement(path));
        EXPECT_TRUE(element) << path;
        return element;
    }

    // The installation's pictures without the notice's icon.
    std::string InstallWithoutNoticeIcon() {
        static int counter = 0;
        m_Folder = std::filesystem::temp_directory_path() /
                   ("online_views_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        std::filesystem::create_directories(m_Folder);
        std::filesystem::copy(std::filesystem::path(DTM_TEST_INSTALL_DIR) / "Resources",
                              m_Folder / "Resources", std::filesystem::copy_options::recursive);
        std::filesystem::remove(m_Folder / "Resources" / "mw.ico");
        return m_Folder.string();
    }

    std::shared_ptr<dtm::DTMMain> Dtm;
    std::shared_ptr<platform::runtime::DTMContext> Context;
    std::vector<std::shared_ptr<clsViewBase>> Views;

private:
    std::filesystem::path m_Folder;
};

// ---- about view -----------------------------------------------------------------------------------------

TEST_F(FrameViewTest, AboutShowsDeviceTypeIconsAndStateToolTips) {
    auto view = Open<ctlAbout>("about");
    ASSERT_TRUE(view);
    auto headline = HeadlineOf(*view);
    EXPECT_EQ(headline->DeviceTypeName(), "Tarvo3-PA");
    EXPECT_EQ(headline->DeviceVendorName(), "");
    EXPECT_EQ(headline->DeviceVersion(), "");
    EXPECT_EQ(headline->CompanyIcon(),
              platform::os::JoinPath(Context->InstallFolder(), "Resources/companyIcon.bmp"));
    EXPECT_EQ(headline->DeviceIcon(),
              platform::os::JoinPath(Context->InstallFolder(), "Resources/Tarvo3PA.bmp"));
    EXPECT_TRUE(headline->CompanyIconPicture());
    EXPECT_TRUE(headline->DeviceIconPicture());
    EXPECT_TRUE(headline->StateVisible(1));
    EXPECT_FALSE(headline->StateVisible(2));
    EXPECT_FALSE(headline->StateVisible(3));
    EXPECT_TRUE(headline->StateVisible(4));
    EXPECT_EQ(headline->StateToolTip(1), Text("key_diagnose_ok"));
    EXPECT_EQ(headline->StateToolTip(4), Text("key_diagnose_failure"));
    // The tool tips the design gives the other two stay.
    EXPECT_EQ(headline->StateToolTip(2), "Status");
    // A change of the whole data set alone does not tell the state.
    EXPECT_EQ(headline->DeviceState(), 0);
    EXPECT_TRUE(SiteOf(*view)->IsInitialized());
    EXPECT_EQ(view->GetParamHelpCtl(), nullptr);
}

TEST_F(FrameViewTest, AboutInformationTextNamesVendorDescriptorAndVersion) {
    auto view = Open<ctlAbout>("about");
    ASSERT_TRUE(view);
    const auto& version = platform::os::ComponentVersion();
    const std::string expected = std::string("Vorelt") + CRLF + std::string(version.fileDescription) + CRLF +
                                 "Software:  " + platform::os::ComponentVersionText();
    EXPECT_EQ(view->Get<ui::Label>("about_info_lbl").Caption(), expected);
    EXPECT_EQ(ctlAbout::AboutInfoText(*Context), expected);
}

TEST_F(FrameViewTest, AboutTextFollowsTheLanguageButNotTheParameters) {
    auto view = Open<ctlAbout>("about");
    ASSERT_TRUE(view);
    const std::string before = view->Get<ui::Label>("about_info_lbl").Caption();
    Context->DTMDeviceInfo().Vendor = "Other vendor";
    view->IPrivateGUI_ParameterChanged(Element("PHYS/DEVICE_MAN_ID"), "");
    view->IPrivateGUI_ParameterSetChanged();
    EXPECT_EQ(view->Get<ui::Label>("about_info_lbl").Caption(), before);

    view->IPrivateGUI_SetLanguage(1031);
    EXPECT_EQ(view->Get<ui::Label>("about_info_lbl").Caption().rfind("Other vendor\r\n", 0), 0u);
}

TEST_F(FrameViewTest, AboutHeadlineStateFollowsTheDiagnosisDeviceValue) {
    auto view = Open<ctlAbout>("about");
    ASSERT_TRUE(view);
    auto headline = HeadlineOf(*view);
    auto diagnosis = Element("PHYS/DIAGNOSIS");
    struct Case {
        const char* what;
        Variant value;
        int32_t state;
    };
    const std::vector<Case> cases = {
        {"no bit set", Variant::ByteArray({0x00, 0x00, 0x00, 0x00}), 1},
        {"a bit set", Variant::ByteArray({0x00, 0x00, 0x04, 0x00}), 8},
        {"never read", Variant(), 0},
        {"zero number", Variant(int32_t{0}), 1},
        {"non-zero number", Variant(int32_t{3}), 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        headline->DeviceState(-5);
        diagnosis->IPrivateDataElement_DeviceValue(c.value);
        view->IPrivateGUI_ParameterChanged(diagnosis, "");
        EXPECT_EQ(headline->DeviceState(), c.state);
    }
    // Another element leaves the state alone.
    headline->DeviceState(-5);
    view->IPrivateGUI_ParameterChanged(Element("PHYS/TAG_DESC"), "");
    EXPECT_EQ(headline->DeviceState(), -5);
}

TEST_F(FrameViewTest, AboutVendorFieldIsClearedByTheManufacturerId) {
    auto view = Open<ctlAbout>("about");
    ASSERT_TRUE(view);
    auto headline = HeadlineOf(*view);
    headline->DeviceVendorName("Vorelt");
    view->IPrivateGUI_ParameterChanged(Element("PHYS/DEVICE_MAN_ID"), "");
    EXPECT_EQ(headline->DeviceVendorName(), "");
    EXPECT_NE(view->Get<ui::Label>("about_info_lbl").Caption().find("Vorelt"), std::string::npos);
}

// ---- no-more-windows notice
// ---------------------------------------------------------------------------------

TEST_F(FrameViewTest, NoticeShowsTheIconAndTheDictionaryWarningUnchanged) {
    auto view = Open<ctlNoMoreWindows>("notice");
    ASSERT_TRUE(view);
    const auto& picture = view->Get<ui::PictureBox>("Picture1").Picture();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Path(), platform::os::JoinPath(Context->InstallFolder(), "Resources/mw.ico"));
    EXPECT_EQ(view->Get<ui::TextBox>("txtwarning").Text(), Text("txt_warning_max_two_controls"));
    const auto& font = view->Get<ui::TextBox>("txtwarning").GetFont();
    EXPECT_TRUE(font.bold);
    EXPECT_EQ(font.name, "MS Sans Serif");
    EXPECT_TRUE(SiteOf(*view)->IsInitialized());
}

TEST_F(FrameViewTest, NoticeWithoutItsIconFailsToOpenAndStaysUnregistered) {
    Context->InstallFolder(InstallWithoutNoticeIcon());
    auto view = Make<ctlNoMoreWindows>();
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->IDtmActiveXControl_Init("notice", "", Dtm));
    EXPECT_FALSE(view->IsInitialised());
    EXPECT_FALSE(Context->GUIManager().GetGUI("notice"));
}

// The about view disables its site when it opens under the lock, the notice does not ask; later lock
// changes reach both sites.
TEST_F(FrameViewTest, OnlyTheAboutViewAsksTheLockWhenItOpens) {
    Context->GUIManager().IsLocked(true);
    auto about = Open<ctlAbout>("about");
    auto notice = Open<ctlNoMoreWindows>("notice");
    ASSERT_TRUE(about && notice);
    EXPECT_FALSE(SiteOf(*about)->ControlsEnabled());
    EXPECT_TRUE(SiteOf(*notice)->ControlsEnabled());

    notice->IPrivateGUI_LockStateChanged(true);
    EXPECT_FALSE(SiteOf(*notice)->ControlsEnabled());
    about->IPrivateGUI_LockStateChanged(false);
    EXPECT_TRUE(SiteOf(*about)->ControlsEnabled());
}

// ---- embedded DTM controls of both frame-level views ----------------------------------------------------

template <class View>
void CheckEmbeddedViews(std::shared_ptr<View> view, const std::shared_ptr<dtm::DTMMain>& dtm,
                        platform::runtime::DTMContext& context) {
    // Two DTM controls with an ordinary control between them: numbered 1 and 2 in collection order.
    view->Controls().Add(std::string(com::ProgIdPrefix) + FakeEmbeddedView::ClassNameText, "embeddedA");
    view->Controls().Add("VB.Label", "plainLabel");
    view->Controls().Add(std::string(com::ProgIdPrefix) + FakeEmbeddedView::ClassNameText, "embeddedB");
    auto first = view->template Get<ui::Extender>("embeddedA").template ObjectAs<FakeEmbeddedView>();
    auto second = view->template Get<ui::Extender>("embeddedB").template ObjectAs<FakeEmbeddedView>();
    ASSERT_TRUE(first && second);

    ASSERT_TRUE(view->IDtmActiveXControl_Init("host", "call", dtm));
    EXPECT_EQ(first->InvokeId, "host.1$");
    EXPECT_EQ(second->InvokeId, "host.2$");
    EXPECT_EQ(first->FunctionCall, "call");
    EXPECT_EQ(second->Dtm, dtm);

    // The second refuses: the view refuses too and stays registered with its controls bound.
    second->RefuseRelease = true;
    EXPECT_FALSE(view->IDtmActiveXControl_PrepareToRelease());
    EXPECT_EQ(first->ReleaseCalls, 1);
    EXPECT_TRUE(view->IsInitialised());
    EXPECT_EQ(context.GUIManager().GetGUI("host"), view);
    EXPECT_TRUE(view->template Get<ui::Extender>("ctlParamSite1")
                    .template ObjectAs<controls::ctlParamSite>()
                    ->IsInitialized());

    second->RefuseRelease = false;
    EXPECT_TRUE(view->IDtmActiveXControl_PrepareToRelease());
    EXPECT_FALSE(context.GUIManager().GetGUI("host"));
}

TEST_F(FrameViewTest, AboutInitialisesAndReleasesItsEmbeddedDtmControls) {
    auto view = Make<ctlAbout>();
    ASSERT_TRUE(view);
    CheckEmbeddedViews(view, Dtm, *Context);
}

TEST_F(FrameViewTest, NoticeInitialisesAndReleasesItsEmbeddedDtmControls) {
    auto view = Make<ctlNoMoreWindows>();
    ASSERT_TRUE(view);
    CheckEmbeddedViews(view, Dtm, *Context);
}

TEST_F(FrameViewTest, RefusedInitLeavesTheViewsUnbound) {
    for (const std::string className : {"ctlAbout", "ctlNoMoreWindows", "ctlArchive"}) {
        SCOPED_TRACE(className);
        auto view = std::dynamic_pointer_cast<clsViewBase>(
            com::ClassRegistry::Instance().Create(std::string(com::ProgIdPrefix) + className));
        ASSERT_TRUE(view);
        Views.push_back(view);
        EXPECT_FALSE(view->IDtmActiveXControl_Init("", "", Dtm));
        EXPECT_FALSE(view->IDtmActiveXControl_Init("id", "", nullptr));
        EXPECT_FALSE(view->IsInitialised());
        EXPECT_TRUE(view->IDtmActiveXControl_PrepareToRelease());
    }
}

// ---- designs
// -----------------------------------------------------------------------------------------------

TEST_F(FrameViewTest, DesignsLoadCleanAndTheirTagsNameElementsOfTheModel) {
    for (const char* className : {"ctlAbout", "ctlNoMoreWindows", "ctlArchive"}) {
        SCOPED_TRACE(className);
        const auto design = ui::EmbeddedDesign(className);
        ASSERT_TRUE(design);
        const auto issues = ui::LintDesignText(*design, ui::KindRegistry::Instance(),
                                               datamodel::ParameterTagCheck(Context->Parameters(), {{}}));
        EXPECT_TRUE(issues.empty()) << ui::FormatIssues(issues);
    }
}

TEST_F(FrameViewTest, AboutDesignBindsTheProfileRevisionAsAList) {
    auto view = Make<ctlAbout>();
    ASSERT_TRUE(view);
    const auto& extender = view->Get<ui::Extender>("ctlParameter", 6);
    EXPECT_GE(extender.Left(), view->DesignWidth() / 2);
    auto parameter = extender.ObjectAs<controls::ctlParameter>();
    ASSERT_TRUE(parameter);
    EXPECT_EQ(parameter->parameterTag(), "PHYS/BLK_OBJ/Profile_Revision");
    EXPECT_EQ(parameter->ControlType(), 3);
    EXPECT_EQ(parameter->LabelWidth(), -70);
    EXPECT_EQ(parameter->UnitWidth(), 0);
    EXPECT_EQ(view->Get<ui::Label>("about_info_lbl").Caption(), "About Info");
    auto headline = HeadlineOf(*view);
    EXPECT_EQ(headline->BackColor(), ui::vbWindowBackground);
}

} // namespace
} // namespace views
