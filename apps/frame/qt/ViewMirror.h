// ViewMirror: the Qt widgets that mirror one view's control tree, and the way user input reaches the model.
#pragma once

#include "platform/ui/ControlKinds.h"
#include "platform/ui/UserControl.h"

#include <QImage>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QObject;
class QWidget;

namespace frame::qt {

class ControlAdapter;
class CanvasWidget;

// Mirrors a user control (a view) and every control in its Controls collection into Qt widgets, one
// adapter per control chosen by the control's kind in the kind registry. A user control of a kind the
// renderer has no adapter for is shown as a container with its own controls and its display list.
//
// The model stays the truth: Sync() pushes the model into the widgets with their signals blocked, so
// a change made by code never comes back as a user event. User input (clicks, typing, selection,
// scrolling, a resize of the top-level widget) goes through the model's user-input entry points
// (UserClick, UserKeyDown, UserSelect, ...) on the same thread, and the mirror then syncs again.
// Controls added to or removed from the collection at run time are picked up by the next Sync.
//
// The view is not owned: it must outlive the mirror. The mirror's widget (placed in `parent` when one
// is given) lives as long as the mirror, which deletes it, since its widgets call back into the
// mirror. Destroying a mirror from inside one of its own widgets' handlers is not supported: a frame
// closing a view from a click defers that with a posted task.
class ViewMirror {
public:
    explicit ViewMirror(platform::ui::UserControl& view,
                        const platform::ui::KindRegistry& kinds = platform::ui::KindRegistry::Instance(),
                        QWidget* parent = nullptr);
    ~ViewMirror();
    ViewMirror(const ViewMirror&) = delete;
    ViewMirror& operator=(const ViewMirror&) = delete;

    QWidget* Widget() const;
    platform::ui::UserControl& View() const { return m_View; }

    // Shows the view as a host does (the model's ShowWindow: Show of the view and its nested user
    // controls), syncs and shows the widget.
    void Show();
    // Brings every widget up to date with the model: controls added or removed, geometry, visibility,
    // enabled state, captions, fonts, colours, values, stacking order. Re-entrant calls are folded into
    // the running one.
    void Sync();

    // The widget standing for a control of this view or of a nested user control; null for a control
    // that has none (timer, image list) or that is not mirrored here. A menu answers its pop-up menu.
    QWidget* WidgetFor(const platform::ui::Control& control) const;

    // Syncs and paints the view into an image of the view's size in pixels.
    QImage Render();
    // Render() written as PNG; false with a reason in `error` when the file cannot be written.
    bool SavePng(const std::string& path, std::string* error = nullptr);

    // Whether the renderer has its own adapter for a toolkit kind, or knows it has no widget.
    static bool HasAdapterFor(std::string_view typeName);

    // ---- for the adapters -----------------------------------------------------------------------------
    // Called after every user input that reached the model: the outermost mirror syncs.
    void AfterUserInput();
    bool IsSyncing() const;
    const platform::ui::KindRegistry& Kinds() const { return m_Kinds; }

private:
    friend class ExtenderAdapter;
    // A nested mirror for a user control sited on another view; its widget is placed by that view.
    ViewMirror(platform::ui::UserControl& view, const platform::ui::KindRegistry& kinds, QWidget* parent,
               ViewMirror* outer);
    struct Entry;

    void SyncOnce();
    void Reconcile();
    void ApplyStacking();
    void SyncRoot();
    ControlAdapter* AdapterOf(const platform::ui::Control* control) const;
    QWidget* HostFor(const platform::ui::Control* container) const;
    void Bury(std::unique_ptr<ControlAdapter> adapter);

    platform::ui::UserControl& m_View;
    const platform::ui::KindRegistry& m_Kinds;
    ViewMirror* m_Outer;
    CanvasWidget* m_Root;
    std::vector<Entry> m_Entries;
    std::vector<std::unique_ptr<ControlAdapter>> m_Graveyard;
    std::unique_ptr<QObject> m_Context; // receiver of the deferred clean-up; deleting it drops the call
    std::vector<std::pair<const platform::ui::Control*, std::vector<platform::ui::Control*>>> m_Stacking;
    bool m_Syncing = false;
    bool m_SyncAgain = false;
    bool m_Painted = false;
    float m_PaintedWidth = -1;
    float m_PaintedHeight = -1;
};

} // namespace frame::qt
