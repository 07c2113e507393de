// ViewBaseTestSupport: test-only views on the view base (a page, an embedded child, a host), a recording
// helper control, a temporary installation with a test dictionary, and a DTM instance to bind them to.
#pragma once

#include "dtm/DTMMain.h"
#include "platform/com/ClassRegistry.h"
#include "platform/controls/NavigationControls.h"
#include "platform/controls/ParameterControls.h"
#include "platform/controls/ctlParamSite.h"
#include "platform/os/Paths.h"
#include "platform/os/TextFile.h"
#include "platform/runtime/DTMContext.h"
#include "platform/ui/ControlKinds.h"
#include "platform/ui/ViewDesign.h"
#include "views/framework/FrameworkViews.h"
#include "views/framework/ViewBase.h"
#include "views/framework/ViewInterfaces.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace views::testing {

namespace ui = platform::ui;
namespace runtime = platform::runtime;

// Every call the test views and helpers make, in order, as one text each.
inline std::vector<std::string>& CallLog() {
    static std::vector<std::string> log;
    return log;
}

inline std::string ReadDesign(const std::string& className) {
    std::string text;
    const auto error = platform::os::ReadTextFile(std::string(DTM_SOURCE_DIR) + "/tests/views/designs/" +
                                                      className + ".design.xml",
                                                  text, platform::os::TextEncoding::Utf8);
    EXPECT_FALSE(error) << className;
    return text;
}

// Stands for the cyclic-refresh and read/write controls: records each call with its control name.
class FakeHelper : public ui::UserControl, public IViewHelperControl {
public:
    FakeHelper() : UserControl("ctlFakeHelper") {}
    void IViewHelperControl_Init(const std::shared_ptr<runtime::DTMContext>& context, int32_t mode) override {
        Log("Init " + std::to_string(mode) + (context ? " context" : " none"));
    }
    void IViewHelperControl_SetLanguage(int32_t languageId) override {
        Log("SetLanguage " + std::to_string(languageId));
    }
    void IViewHelperControl_EnableControls(bool enable) override {
        Log(std::string("EnableControls ") + (enable ? "True" : "False"));
    }
    void IViewHelperControl_Clear() override { Log("Clear"); }

private:
    void Log(const std::string& call) {
        CallLog().push_back((Extender() ? Extender()->Name() : std::string("?")) + "." + call);
    }
};

// A view whose trace lines, ExitControls and ambient events the tests can see and steer.
class RecordingView : public clsViewBase {
public:
    RecordingView(const std::string& className, ViewTraits traits, const ui::KindRegistry& kinds)
        : clsViewBase(className, traits, ReadDesign(className), kinds) {}

    bool RefuseExit = false;

    platform::controls::ctlParamSite* Site() const { return ParamSite(); }
    void RaiseAmbientChanged(const std::string& name) { UserControl_AmbientChanged(name); }
    void RaiseEnterFocus() { UserControl_EnterFocus(); }
    void RaiseExitFocus() { UserControl_ExitFocus(); }

protected:
    void TraceStep(std::string_view step, std::string_view text, runtime::DTMContext* context) override {
        CallLog().push_back(Name() + " trace " + std::string(step) + " " + std::string(text));
        clsViewBase::TraceStep(step, text, context);
    }
    bool ExitControls() override {
        CallLog().push_back(Name() + " ExitControls");
        clsViewBase::ExitControls();
        return !RefuseExit;
    }

private:
    // The name the log shows: the control name on a host, else the class name.
    std::string Name() const { return Extender() ? Extender()->Name() : ClassName(); }
};

inline ViewTraits SampleTraits() {
    ViewTraits traits;
    traits.LinkIndex = true;
    traits.LinkOnlineMode = true;
    traits.HasCycle = true;
    traits.HasReadWrite = true;
    traits.HasHeadline = true;
    traits.HasBlockCaption = true;
    traits.PersistsBlockIndex = true;
    return traits;
}

inline ViewTraits HostTraits() {
    ViewTraits traits;
    traits.HasEmbeddedViews = true;
    return traits;
}

// The dictionary of the test installation (English and German files with the same keys, different texts).
inline std::string DictionaryText(const std::string& language) {
    const bool german = language == "1031";
    return std::string("<dictionary language=\"") + language + "\"><keys>" +
           "<entry key=\"ctlSampleView_frmGroup\" text=\"" + (german ? "Gruppe" : "Group") + "\"/>" +
           "<entry key=\"ctlSampleView_lblArr_1\" text=\"Second of the array\"/>" +
           "<entry key=\"ctlSampleView_lblArr\" text=\"without index\"/>" +
           "<entry key=\"ctlSampleView_cmdGo\" text=\"Go %1\"/>" +
           "<entry key=\"ctlSampleView_chkRefs\" text=\"$(missing_key)$(key_unit)\"/>" +
           "<entry key=\"ctlSampleView_optNested\" text=\"[$(key_nested)]\"/>" +
           "<entry key=\"ctlSampleView_txtInput\" text=\"never\"/>" +
           "<entry key=\"ctlSampleView_tabMain.1\" text=\"Tab one\"/>" +
           "<entry key=\"ctlSampleView_tabMain.3\" text=\"Tab $(key_unit)\"/>" +
           "<entry key=\"ctlSampleView_lblBlockName\" text=\"dictionary block\"/>" +
           "<entry key=\"ctlSeparator_lblTitle\" text=\"Separator title\"/>" +
           "<entry key=\"key_unit\" text=\"m3/h\"/>" + "<entry key=\"key_nested\" text=\"$(key_unit)\"/>" +
           "<entry key=\"key_diagnose_ok\" text=\"Device OK\"/>" +
           "<entry key=\"key_diagnose_failure\" text=\"Device failure\"/>" +
           "<entry key=\"func_TOT\" text=\"Totalizer\"/>" + "</keys></dictionary>";
}

// A DTM instance with its context pointed at a temporary installation with the test dictionary, and the
// kinds of the test views.
class ViewFixture : public ::testing::Test {
protected:
    ViewFixture() {
        static int counter = 0;
        m_Folder = std::filesystem::temp_directory_path() /
                   ("views_install_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        std::filesystem::create_directories(m_Folder / "Dictionary");
        // The installed pictures, so that the site's status images and the headline's icons load.
        std::filesystem::copy(std::filesystem::path(DTM_TEST_INSTALL_DIR) / "Resources",
                              m_Folder / "Resources", std::filesystem::copy_options::recursive);
        for (const char* language : {"1033", "1031"}) {
            platform::os::WriteTextFile(
                (m_Folder / "Dictionary" / ("TestDict" + std::string(language) + ".xml")).string(),
                DictionaryText(language));
        }
        platform::os::SetInstallFolder(DTM_TEST_INSTALL_DIR);
        dtm = dtm::DTMMain::Create();
        context = dtm->Context();
        context->InstallFolder(m_Folder.string());
        context->DTMDeviceInfo().DeviceTypeName = "Tarvo3-PA";
        EXPECT_TRUE(context->Dictionary().Load(*context, "TestDict"));

        platform::controls::RegisterParameterControls(kinds, classes);
        platform::controls::RegisterNavigationControls(kinds, classes);
        RegisterFrameworkViews(classes, kinds);
        kinds.Register(
            ui::UserControlKind("ctlFakeHelper", [] { return std::make_shared<FakeHelper>(); }, {}));
        kinds.Register(ui::UserControlKind(
            "ctlSampleChild",
            [this] { return std::make_shared<RecordingView>("ctlSampleChild", ViewTraits{}, kinds); }, {}));
        CallLog().clear();
    }
    ~ViewFixture() override {
        CallLog().clear();
        std::error_code ec;
        std::filesystem::remove_all(m_Folder, ec);
    }

    std::shared_ptr<RecordingView> MakeSample(ViewTraits traits = SampleTraits()) {
        return std::make_shared<RecordingView>("ctlSampleView", traits, kinds);
    }
    std::shared_ptr<RecordingView> MakeHost() {
        return std::make_shared<RecordingView>("ctlSampleHost", HostTraits(), kinds);
    }
    // The log from the first entry that contains `from` on.
    static std::vector<std::string> LogFrom(const std::string& from) {
        const auto& log = CallLog();
        for (std::size_t i = 0; i < log.size(); ++i) {
            if (log[i].find(from) != std::string::npos) {
                return {log.begin() + static_cast<std::ptrdiff_t>(i), log.end()};
            }
        }
        return {};
    }

    ui::KindRegistry kinds = ui::KindRegistry::WithBuiltins();
    platform::com::ClassRegistry classes;
    std::shared_ptr<dtm::DTMMain> dtm;
    std::shared_ptr<runtime::DTMContext> context;

private:
    std::filesystem::path m_Folder;
};

} // namespace views::testing
