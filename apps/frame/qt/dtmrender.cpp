// dtmrender: renders a view design file to a PNG image without a display.
//   dtmrender [--install FOLDER] DESIGN.xml OUT.png
// Pictures named by the design are read below the installation folder (--install, else the default
// the platform finds). Exit codes: 0 written, 1 the design or the image failed, 2 wrong usage.
#include "apps/frame/qt/DesignRender.h"
#include "apps/frame/qt/QtConvert.h"
#include "apps/frame/qt/QtEventLoop.h"
#include "apps/frame/qt/ViewMirror.h"
#include "platform/com/ComError.h"
#include "platform/os/Paths.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int Usage() {
    std::fputs("usage: dtmrender [--install FOLDER] DESIGN.xml OUT.png\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    std::string installFolder;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--install" && i + 1 < argc) {
            installFolder = argv[++i];
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            return Usage();
        } else {
            files.push_back(arg);
        }
    }
    if (files.size() != 2) {
        return Usage();
    }
    // Offscreen unless the caller chose a platform, so the tool runs on machines without a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);

    if (!installFolder.empty()) {
        platform::os::SetInstallFolder(installFolder);
    }
    std::ifstream in(files[0], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "dtmrender: cannot read %s\n", files[0].c_str());
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();

    frame::qt::QtEventLoop loop;
    platform::loop::ScopedCurrentLoop currentLoop(loop);
    platform::ui::ScopedScreenMetrics metrics(frame::qt::ScreenMetricsFor(QGuiApplication::primaryScreen()));
    try {
        frame::qt::LoadedView loaded = frame::qt::LoadViewForRendering(text.str());
        frame::qt::ViewMirror mirror(*loaded.view, *loaded.kinds);
        mirror.Show();
        std::string error;
        if (!mirror.SavePng(files[1], &error)) {
            std::fprintf(stderr, "dtmrender: cannot write %s: %s\n", files[1].c_str(), error.c_str());
            return 1;
        }
        loaded.view->Terminate();
    } catch (const platform::com::ComError& e) {
        std::fprintf(stderr, "dtmrender: %s: %s\n", files[0].c_str(), e.what());
        return 1;
    }
    return 0;
}
