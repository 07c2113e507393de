// Test support for the widget model: a user control that records its life cycle, the test kinds, a
// trace collector.
#pragma once

#include "platform/os/Paths.h"
#include "platform/ui/ControlKinds.h"
#include "platform/ui/UiTrace.h"
#include "platform/ui/UserControl.h"

#include <memory>
#include <string>
#include <vector>

namespace platform::ui::test {

// Records every hook as "<class>:<hook>" into a shared log, so that order across nested controls shows.
class RecordingControl : public UserControl {
public:
    RecordingControl(std::string className, std::shared_ptr<std::vector<std::string>> log)
        : UserControl(std::move(className)), m_Log(std::move(log)) {}

    com::PropertyBag readBag;
    bool failOnResize = false;

protected:
    void UserControl_Initialize() override { Log("Initialize"); }
    void UserControl_InitProperties() override { Log("InitProperties"); }
    void UserControl_ReadProperties(const com::PropertyBag& bag) override {
        readBag = bag;
        Log("ReadProperties");
    }
    void UserControl_WriteProperties(com::PropertyBag& bag) override {
        bag.WriteProperty("Saved", true);
        Log("WriteProperties");
    }
    void UserControl_Resize() override {
        Log("Resize " + std::to_string(static_cast<int>(ScaleWidth())) + "x" +
            std::to_string(static_cast<int>(ScaleHeight())));
        if (failOnResize) {
            throw com::ComError(1001, "resize broke");
        }
    }
    void UserControl_Show() override { Log("Show"); }
    void UserControl_Paint(DisplayList& canvas) override {
        canvas.FillBox(0, 0, 100, 100, vbButtonFace);
        Log("Paint");
    }
    void UserControl_EnterFocus() override { Log("EnterFocus"); }
    void UserControl_ExitFocus() override { Log("ExitFocus"); }
    void UserControl_AmbientChanged(const std::string& name) override { Log("AmbientChanged " + name); }
    void UserControl_Terminate() override { Log("Terminate"); }

private:
    void Log(const std::string& hook) { m_Log->push_back(ClassName() + ":" + hook); }
    std::shared_ptr<std::vector<std::string>> m_Log;
};

// The built-in kinds plus stand-ins for our own controls, declared with their design keys as the
// higher layers will declare them.
inline KindRegistry TestKinds(std::shared_ptr<std::vector<std::string>> log) {
    KindRegistry kinds = KindRegistry::WithBuiltins();
    auto maker = [log](const char* name) {
        return [log, name] { return std::make_shared<RecordingControl>(name, log); };
    };
    kinds.Register(UserControlKind(
        "ctlParameter", maker("ctlParameter"),
        {DesignKey("parametertag", PropType::String), DesignKey("labeltext", PropType::String),
         DesignKey("labelwidth", PropType::Long), DesignKey("unitwidth", PropType::Long),
         DesignKey("unittext", PropType::String), DesignKey("controltype", PropType::Integer, {1, 3, 4, 5}),
         DesignKey("labelstyle", PropType::Integer), DesignKey("valueformat", PropType::String),
         DesignKey("locked", PropType::Boolean)}));
    kinds.Register(
        UserControlKind("ctlParamHelp", maker("ctlParamHelp"), {DesignKey("autoposition", PropType::Long)}));
    kinds.Register(UserControlKind("ctlParamSite", maker("ctlParamSite"), {}));
    kinds.Register(UserControlKind("ctlNavigation", maker("ctlNavigation"),
                                   {DesignKey("treestructure", PropType::String)}));
    return kinds;
}

// Collects trace lines for the life of the object.
class TraceCollector {
public:
    TraceCollector() : m_Scope([this](const std::string& line) { lines.push_back(line); }) {}
    std::vector<std::string> lines;

private:
    ScopedTraceSink m_Scope;
};

// The installation folder of the build, with the resources copied in.
class InstallFolderScope {
public:
    InstallFolderScope() { os::SetInstallFolder(DTM_TEST_INSTALL_DIR); }
    ~InstallFolderScope() { os::SetInstallFolder({}); }
};

inline std::string DesignPath(const std::string& relative) {
    return std::string(DTM_SOURCE_DIR) + "/tests/platform/ui/designs/" + relative;
}

} // namespace platform::ui::test
