#include "apps/frame/qt/ViewMirror.h"

#include "apps/frame/qt/ControlAdapters.h"
#include "apps/frame/qt/QtConvert.h"

#include <QImageWriter>
#include <QMetaObject>
#include <QObject>
#include <QPainter>
#include <QSignalBlocker>

#include <algorithm>

namespace frame::qt {

namespace ui = platform::ui;

struct ViewMirror::Entry {
    std::weak_ptr<ui::Control> control;
    const ui::Control* raw = nullptr;
    std::unique_ptr<ControlAdapter> adapter;
};

ViewMirror::ViewMirror(ui::UserControl& view, const ui::KindRegistry& kinds, QWidget* parent)
    : ViewMirror(view, kinds, parent, nullptr) {}

ViewMirror::ViewMirror(ui::UserControl& view, const ui::KindRegistry& kinds, QWidget* parent,
                       ViewMirror* outer)
    : m_View(view), m_Kinds(kinds), m_Outer(outer), m_Root(new CanvasWidget(parent)),
      m_Context(std::make_unique<QObject>()) {
    m_Root->setAutoFillBackground(false);
    m_Root->paint = [this](QPainter& painter) {
        painter.fillRect(m_Root->rect(), ToQColor(m_View.BackColor()));
        ReplayDisplayList(painter, m_View.Canvas());
    };
    if (m_Outer == nullptr) {
        // The user resizing the top-level window resizes the view; a nested view is sized by its extender.
        m_Root->resized = [this] {
            if (m_Syncing) {
                return;
            }
            const float width = PixelsToTwipX(m_Root->width());
            const float height = PixelsToTwipY(m_Root->height());
            if (TwipsToPixelX(m_View.ScaleWidth()) != m_Root->width() ||
                TwipsToPixelY(m_View.ScaleHeight()) != m_Root->height()) {
                m_View.SetExtent(width, height);
                AfterUserInput();
            }
        };
    }
    Sync();
}

ViewMirror::~ViewMirror() {
    // Widgets go before the adapters whose filters they call; children before their containers.
    m_Root->paint = nullptr;
    m_Root->resized = nullptr;
    m_Graveyard.clear();
    while (!m_Entries.empty()) {
        m_Entries.pop_back();
    }
    delete m_Root;
}

QWidget* ViewMirror::Widget() const {
    return m_Root;
}

void ViewMirror::Show() {
    m_View.ShowWindow();
    Sync();
    m_Root->show();
}

bool ViewMirror::IsSyncing() const {
    return m_Syncing || (m_Outer != nullptr && m_Outer->IsSyncing());
}

void ViewMirror::AfterUserInput() {
    if (m_Outer != nullptr) {
        m_Outer->AfterUserInput();
        return;
    }
    Sync();
}

void ViewMirror::Sync() {
    if (m_Syncing) {
        m_SyncAgain = true; // model code run by this sync (a Paint) changed something
        return;
    }
    m_Syncing = true;
    // A bounded number of passes: painting code that keeps changing the model must not hang the frame.
    for (int pass = 0; pass < 4; ++pass) {
        m_SyncAgain = false;
        SyncOnce();
        if (!m_SyncAgain) {
            break;
        }
    }
    m_Syncing = false;
}

void ViewMirror::SyncOnce() {
    Reconcile();
    SyncRoot();
    for (Entry& entry : m_Entries) {
        entry.adapter->Sync();
    }
    ApplyStacking();
}

void ViewMirror::SyncRoot() {
    const QSignalBlocker blocker(m_Root);
    if (m_Outer == nullptr) {
        const QSize size(TwipsToPixelX(m_View.ScaleWidth()), TwipsToPixelY(m_View.ScaleHeight()));
        if (m_Root->size() != size) {
            m_Root->resize(size);
        }
    }
    m_Root->setFont(ToQFont(m_View.GetFont()));
    // The view's painting code runs when it is first mirrored and whenever its extent changed.
    if (!m_Painted || m_PaintedWidth != m_View.ScaleWidth() || m_PaintedHeight != m_View.ScaleHeight()) {
        m_Painted = true;
        m_PaintedWidth = m_View.ScaleWidth();
        m_PaintedHeight = m_View.ScaleHeight();
        m_View.Refresh();
    }
    m_Root->update();
}

ControlAdapter* ViewMirror::AdapterOf(const ui::Control* control) const {
    for (const Entry& entry : m_Entries) {
        if (entry.raw == control) {
            return entry.adapter.get();
        }
    }
    return nullptr;
}

QWidget* ViewMirror::HostFor(const ui::Control* container) const {
    if (container != nullptr) {
        if (ControlAdapter* adapter = AdapterOf(container);
            adapter != nullptr && adapter->ChildHost() != nullptr) {
            return adapter->ChildHost();
        }
    }
    return m_Root;
}

void ViewMirror::Reconcile() {
    std::vector<Entry> entries;
    entries.reserve(static_cast<std::size_t>(m_View.Controls().Count()));
    for (const ui::ControlPtr& control : m_View.Controls()) {
        auto same = std::find_if(m_Entries.begin(), m_Entries.end(), [&control](const Entry& entry) {
            return entry.adapter && entry.raw == control.get() && entry.control.lock() == control;
        });
        if (same != m_Entries.end()) {
            entries.push_back(std::move(*same));
        } else {
            entries.push_back(Entry{control, control.get(), MakeAdapter(*this, control, m_Kinds)});
        }
    }
    // What is left has gone from the collection. Its widgets may be the very ones whose signal is
    // being handled (a Click handler that removes its own button), so they are deleted later.
    for (Entry& stale : m_Entries) {
        if (stale.adapter) {
            Bury(std::move(stale.adapter));
        }
    }
    m_Entries = std::move(entries);
    // Containers may come after the controls inside them (a control moved into a later frame).
    for (Entry& entry : m_Entries) {
        const auto control = entry.control.lock();
        entry.adapter->Place(HostFor(control ? control->Container() : nullptr));
    }
}

void ViewMirror::Bury(std::unique_ptr<ControlAdapter> adapter) {
    if (QWidget* widget = adapter->Widget()) {
        widget->hide();
    }
    m_Graveyard.push_back(std::move(adapter));
    QMetaObject::invokeMethod(
        m_Context.get(), [this] { m_Graveyard.clear(); }, Qt::QueuedConnection);
}

void ViewMirror::ApplyStacking() {
    std::vector<const ui::Control*> hosts = {nullptr};
    for (const Entry& entry : m_Entries) {
        if (entry.adapter->ChildHost() != nullptr) {
            hosts.push_back(entry.raw);
        }
    }
    decltype(m_Stacking) stacking;
    for (const ui::Control* host : hosts) {
        std::vector<ui::Control*> order = m_View.StackingOrder(host);
        auto previous = std::find_if(m_Stacking.begin(), m_Stacking.end(),
                                     [host](const auto& item) { return item.first == host; });
        if (previous == m_Stacking.end() || previous->second != order) {
            // Raising from the bottom up leaves the first of the order on top.
            for (auto it = order.rbegin(); it != order.rend(); ++it) {
                if (ControlAdapter* adapter = AdapterOf(*it);
                    adapter != nullptr && adapter->Widget() != nullptr) {
                    adapter->Widget()->raise();
                }
            }
        }
        stacking.emplace_back(host, std::move(order));
    }
    m_Stacking = std::move(stacking);
}

QWidget* ViewMirror::WidgetFor(const ui::Control& control) const {
    for (const Entry& entry : m_Entries) {
        if (entry.raw == &control) {
            return entry.adapter->PublicWidget();
        }
        if (QWidget* nested = entry.adapter->NestedWidgetFor(control)) {
            return nested;
        }
    }
    return nullptr;
}

QImage ViewMirror::Render() {
    Sync();
    m_Root->ensurePolished();
    return m_Root->grab().toImage();
}

bool ViewMirror::SavePng(const std::string& path, std::string* error) {
    const QImage image = Render();
    QImageWriter writer(ToQString(path), "png");
    if (!writer.write(image)) {
        if (error != nullptr) {
            *error = FromQString(writer.errorString());
        }
        return false;
    }
    return true;
}

bool ViewMirror::HasAdapterFor(std::string_view typeName) {
    return HasToolkitAdapter(typeName);
}

} // namespace frame::qt
