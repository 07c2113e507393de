// Test support for the Qt renderer: the one QApplication, a fixture with a loaded design, synthetic
// mouse and key input, and waiting on Qt's loop with a deadline.
#pragma once

#include "apps/frame/qt/DesignRender.h"
#include "apps/frame/qt/QtEventLoop.h"
#include "apps/frame/qt/ViewMirror.h"
#include "platform/os/Paths.h"
#include "platform/ui/ScreenMetrics.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace frame::qt::test {

// Created on first use and kept to the end of the process (Qt allows one per process).
inline QApplication& App() {
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "test_frame_qt";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Runs Qt's loop until `done` holds or the deadline passes; answers `done()`. Waits on events, not on
// a clock: the deadline only stops a broken case from hanging the run.
inline bool ProcessUntil(const std::function<bool()>& done, int deadlineMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < deadlineMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return done();
}

inline void ProcessPending() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string SampleDesign(const std::string& file) {
    return ReadText(std::string(DTM_SOURCE_DIR) + "/tests/platform/ui/designs/good/" + file);
}

// Where images kept for review go: DTM_ARTIFACT_DIR (set by the test registration), else the build
// folder's "artifacts" beside its installation folder.
inline std::string ArtifactDir() {
    const char* dir = std::getenv("DTM_ARTIFACT_DIR");
    std::filesystem::path path =
        dir != nullptr && *dir != '\0'
            ? std::filesystem::path(dir)
            : std::filesystem::path(DTM_TEST_INSTALL_DIR).parent_path() / "artifacts";
    std::filesystem::create_directories(path);
    return path.string();
}

inline void SendClick(QWidget* widget, QPoint at) {
    const QPointF local(at);
    const QPointF global = widget->mapToGlobal(local);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
}

inline void SendClick(QWidget* widget) {
    SendClick(widget, widget->rect().center());
}

inline void SendKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                    const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(widget, &release);
}

// A design loaded as the renderer tool loads it, mirrored and shown offscreen, at the default
// 15 twips per pixel, with the Qt loop current and the build's installation folder for pictures.
class MirrorFixture : public ::testing::Test {
protected:
    void Load(const std::string& designFile) {
        platform::os::SetInstallFolder(DTM_TEST_INSTALL_DIR);
        m_Loaded = LoadViewForRendering(SampleDesign(designFile));
        m_Mirror = std::make_unique<ViewMirror>(*m_Loaded.view, *m_Loaded.kinds);
        m_Mirror->Show();
    }
    void TearDown() override {
        m_Mirror.reset();
        if (m_Loaded.view) {
            m_Loaded.view->Terminate();
        }
        m_Loaded = {};
        ProcessPending();
        platform::os::SetInstallFolder({});
    }

public: // for the case tables
    platform::ui::UserControl& View() { return *m_Loaded.view; }
    template <class T> T& Get(const std::string& name) { return View().Get<T>(name); }
    template <class T> T& Get(const std::string& name, int16_t index) { return View().Get<T>(name, index); }
    template <class W = QWidget> W* WidgetOf(const platform::ui::Control& control) {
        return qobject_cast<W*>(m_Mirror->WidgetFor(control));
    }

protected:
    QApplication& m_App = App(); // before any Qt object of the fixture
    QtEventLoop m_Loop;
    platform::loop::ScopedCurrentLoop m_CurrentLoop{m_Loop};
    platform::ui::ScopedScreenMetrics m_Metrics{platform::ui::ScreenMetrics{}};
    LoadedView m_Loaded;
    std::unique_ptr<ViewMirror> m_Mirror;
};

} // namespace frame::qt::test
