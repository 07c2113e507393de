// The per-kind adapters between one model control and its Qt widget, and the canvas widget they share.
#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/ControlKinds.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string_view>

namespace frame::qt {

class ViewMirror;

// A plain widget that paints through a callback and reports its resizes; the view's own surface, a
// picture box, a status bar and any kind without a widget of its own.
class CanvasWidget : public QWidget {
public:
    explicit CanvasWidget(QWidget* parent = nullptr) : QWidget(parent) {}
    std::function<void(QPainter&)> paint;
    std::function<void()> resized;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

// One control's widget. Sync() copies the model into the widget (signals blocked by the mirror);
// the widget's user signals call Input(), which runs a model entry point behind the error boundary and
// lets the mirror sync again. The control is held weakly: once it has left its view the adapter does
// nothing.
class ControlAdapter {
public:
    ControlAdapter(ViewMirror& mirror, const platform::ui::ControlPtr& control);
    virtual ~ControlAdapter();
    ControlAdapter(const ControlAdapter&) = delete;
    ControlAdapter& operator=(const ControlAdapter&) = delete;

    // The widget placed in the container; null for kinds without one.
    QWidget* Widget() const { return m_Widget.data(); }
    // Where the controls lying in this one are placed (frames, picture boxes); null when none can.
    virtual QWidget* ChildHost() const { return nullptr; }
    // The widget a test or the frame reaches for this control (the pop-up of a menu).
    virtual QWidget* PublicWidget() const { return m_Widget.data(); }
    // Finds the widget of a control nested further down (inside a sited user control).
    virtual QWidget* NestedWidgetFor(const platform::ui::Control& control) const {
        (void)control;
        return nullptr;
    }
    // Puts the widget into its container's host.
    virtual void Place(QWidget* host);
    void Sync();

    std::shared_ptr<platform::ui::Control> Model() const { return m_Control.lock(); }
    const platform::ui::Control* Raw() const { return m_Raw; }

protected:
    // Takes the widget (owned by its parent widget, or by the adapter while it has none) and watches
    // its mouse, key and focus events.
    void SetWidget(QWidget* widget);
    void Watch(QWidget* widget);
    // Kind-specific part of Sync.
    virtual void SyncKind(platform::ui::Control& control) { (void)control; }
    // Whether the widget is shown (the control's Visible; a sited user control also needs its window).
    virtual bool ShownInModel(const platform::ui::Control& control) const { return control.Visible(); }
    // The surface other controls' widgets lie on (containers, a sited user control); a mouse event there
    // that a child already saw (Qt passes on what a child ignores) is not reported again.
    virtual QWidget* Surface() const { return ChildHost(); }
    // Kinds whose back colour fills an editing area (text and list boxes) rather than a surface.
    virtual bool BackIsBase() const { return false; }
    // Kinds whose widget has no click signal of its own raise Click on the mouse's release.
    virtual bool ClickOnRelease() const { return false; }
    // Runs a model entry point for user input, then lets the mirror sync.
    void Input(const std::function<void(platform::ui::Control&)>& entry);
    bool Syncing() const;
    // The adapter was chosen for the model class T (MakeAdapter checks it), so this cast holds.
    template <class T> T& As(platform::ui::Control& control) const { return static_cast<T&>(control); }

    ViewMirror& m_Mirror;

private:
    friend class InputFilter;
    bool Filter(QObject* watched, QEvent* event);

    std::weak_ptr<platform::ui::Control> m_Control;
    const platform::ui::Control* m_Raw;
    QPointer<QWidget> m_Widget;
};

// The adapter for a control, chosen by its kind: the toolkit kinds by type name, a sited user control
// (any kind of the user-control category, or an Extender) as a container of its own controls, and
// anything else as a plain surface in its back colour.
std::unique_ptr<ControlAdapter> MakeAdapter(ViewMirror& mirror, const platform::ui::ControlPtr& control,
                                            const platform::ui::KindRegistry& kinds);
bool HasToolkitAdapter(std::string_view typeName);

} // namespace frame::qt
