#include "apps/frame/qt/ControlAdapters.h"

#include "apps/frame/qt/QtConvert.h"
#include "apps/frame/qt/ViewMirror.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/StdControls.h"
#include "platform/ui/UiTrace.h"

#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabBar>
#include <qdrawutil.h>

#include <algorithm>
#include <cmath>

namespace frame::qt {

namespace ui = platform::ui;

void CanvasWidget::paintEvent(QPaintEvent* event) {
    (void)event;
    if (paint) {
        QPainter painter(this);
        paint(painter);
    }
}

void CanvasWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (resized) {
        resized();
    }
}

// Forwards the watched widget's events to its adapter; owned by the widget, so it never outlives it.
class InputFilter : public QObject {
public:
    InputFilter(ControlAdapter& adapter, QObject* parent) : QObject(parent), m_Adapter(adapter) {}
    bool eventFilter(QObject* watched, QEvent* event) override { return m_Adapter.Filter(watched, event); }

private:
    ControlAdapter& m_Adapter;
};

ControlAdapter::ControlAdapter(ViewMirror& mirror, const ui::ControlPtr& control)
    : m_Mirror(mirror), m_Control(control), m_Raw(control.get()) {}

ControlAdapter::~ControlAdapter() {
    delete m_Widget.data();
}

void ControlAdapter::SetWidget(QWidget* widget) {
    m_Widget = widget;
    widget->setAutoFillBackground(true);
    Watch(widget);
}

void ControlAdapter::Watch(QWidget* widget) {
    widget->installEventFilter(new InputFilter(*this, widget));
}

void ControlAdapter::Place(QWidget* host) {
    if (m_Widget && m_Widget->parentWidget() != host) {
        const bool hidden = m_Widget->isHidden();
        m_Widget->setParent(host);
        // setParent hides the widget; the model decides visibility.
        m_Widget->setVisible(!hidden);
    }
}

bool ControlAdapter::Syncing() const {
    return m_Mirror.IsSyncing();
}

void ControlAdapter::Input(const std::function<void(ui::Control&)>& entry) {
    if (Syncing()) {
        return; // belt and braces: the mirror blocks signals while it syncs
    }
    if (const auto control = m_Control.lock()) {
        ui::GuardedCall([&] { return control->TracePlace() + "_Input"; }, [&] { entry(*control); });
    }
    m_Mirror.AfterUserInput();
}

void ControlAdapter::Sync() {
    const auto control = m_Control.lock();
    if (!control) {
        return;
    }
    ui::Control& c = *control;
    {
        const QSignalBlocker blocker(m_Widget.data());
        if (m_Widget && c.IsVisual()) {
            const QRect rect = TwipsRectToPixels(c.Left(), c.Top(), c.Width(), c.Height());
            if (m_Widget->geometry() != rect) {
                m_Widget->setGeometry(rect);
            }
            const bool shown = ShownInModel(c);
            if (m_Widget->isHidden() == shown) {
                m_Widget->setVisible(shown);
            }
            if (m_Widget->testAttribute(Qt::WA_Disabled) == c.Enabled()) {
                m_Widget->setEnabled(c.Enabled());
            }
            const QFont font = ToQFont(c.GetFont());
            if (m_Widget->font() != font) {
                m_Widget->setFont(font);
            }
            const QString tip = ToQString(c.ToolTipText());
            if (m_Widget->toolTip() != tip) {
                m_Widget->setToolTip(tip);
            }
            QPalette palette = m_Widget->palette();
            const QColor back = ToQColor(c.BackColor());
            const QColor fore = ToQColor(c.ForeColor());
            for (const auto role : {QPalette::Window, QPalette::Button}) {
                palette.setColor(role, back);
            }
            for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
                palette.setColor(role, fore);
            }
            if (BackIsBase()) {
                palette.setColor(QPalette::Base, back);
            }
            if (m_Widget->palette() != palette) {
                m_Widget->setPalette(palette);
            }
        }
        SyncKind(c);
    }
    if (m_Widget) {
        m_Widget->update();
    }
}

bool ControlAdapter::Filter(QObject* watched, QEvent* event) {
    if (Syncing() || !m_Widget) {
        return false;
    }
    const auto control = m_Control.lock();
    if (!control) {
        return false;
    }
    auto twipsAt = [this, watched](const QPointF& position) {
        QPointF local = position;
        if (auto* widget = qobject_cast<QWidget*>(watched); widget != nullptr && widget != m_Widget) {
            local = widget->mapTo(m_Widget.data(), position.toPoint());
        }
        return std::pair{PixelsToTwipX(local.x()), PixelsToTwipY(local.y())};
    };
    if (const auto type = event->type();
        type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseMove) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (QWidget* surface = Surface(); surface != nullptr && watched == surface &&
                                          surface->childAt(mouse->position().toPoint()) != nullptr) {
            return false;
        }
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const auto [atX, atY] = twipsAt(mouse->position());
        const float x = atX;
        const float y = atY;
        const int16_t button = ButtonsFromQt(mouse->button());
        const int16_t shift = ShiftFromQt(mouse->modifiers());
        Input([=](ui::Control& c) { c.UserMouseDown(button, shift, x, y); });
        return false;
    }
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const auto [atX, atY] = twipsAt(mouse->position());
        const float x = atX;
        const float y = atY;
        const int16_t button = ButtonsFromQt(mouse->button());
        const int16_t shift = ShiftFromQt(mouse->modifiers());
        const bool click =
            ClickOnRelease() && mouse->button() == Qt::LeftButton &&
            m_Widget->rect().contains(m_Widget->mapFromGlobal(mouse->globalPosition().toPoint()));
        Input([=](ui::Control& c) {
            c.UserMouseUp(button, shift, x, y);
            if (click) {
                c.UserClick();
            }
        });
        return false;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const auto [atX, atY] = twipsAt(mouse->position());
        const float x = atX;
        const float y = atY;
        const int16_t buttons = ButtonsFromQt(mouse->buttons());
        const int16_t shift = ShiftFromQt(mouse->modifiers());
        Input([=](ui::Control& c) { c.UserMouseMove(buttons, shift, x, y); });
        return false;
    }
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int16_t code = KeyCodeFromQt(key->key());
        if (code == 0) {
            return false;
        }
        const int16_t shift = ShiftFromQt(key->modifiers());
        int16_t answer = code;
        Input([&](ui::Control& c) { answer = c.UserKeyDown(code, shift); });
        // A handler that set the key code to 0 swallowed the key: the widget must not see it.
        return answer == 0;
    }
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int16_t code = KeyCodeFromQt(key->key());
        if (code != 0) {
            const int16_t shift = ShiftFromQt(key->modifiers());
            Input([=](ui::Control& c) { c.UserKeyUp(code, shift); });
        }
        return false;
    }
    case QEvent::FocusIn: {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        const bool byUser = reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason ||
                            reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
        if (byUser && control->CanFocus() && !control->HasFocus()) {
            Input([](ui::Control& c) { c.SetFocus(); });
        }
        return false;
    }
    default:
        return false;
    }
}

namespace {

// ---- the kinds --------------------------------------------------------------------------------------

class LabelAdapter : public ControlAdapter {
public:
    LabelAdapter(ViewMirror& mirror, const ui::ControlPtr& control) : ControlAdapter(mirror, control) {
        auto* label = new QLabel();
        label->setTextFormat(Qt::PlainText);
        label->setContentsMargins(0, 0, 0, 0);
        SetWidget(label);
    }

protected:
    bool ClickOnRelease() const override { return true; }
    void SyncKind(ui::Control& control) override {
        auto& model = As<ui::Label>(control);
        auto* label = static_cast<QLabel*>(Widget());
        const QString text = ToQString(model.Caption());
        if (label->text() != text) {
            label->setText(text);
        }
        const Qt::Alignment horizontal = model.Alignment() == 1   ? Qt::AlignRight
                                         : model.Alignment() == 2 ? Qt::AlignHCenter
                                                                  : Qt::AlignLeft;
        label->setAlignment(horizontal | Qt::AlignTop);
        label->setWordWrap(model.WordWrap());
        label->setAutoFillBackground(!model.BackStyleTransparent());
    }
};

class CommandButtonAdapter : public ControlAdapter {
public:
    CommandButtonAdapter(ViewMirror& mirror, const ui::ControlPtr& control)
        : ControlAdapter(mirror, control) {
        auto* button = new QPushButton();
        SetWidget(button);
        QObject::connect(button, &QPushButton::clicked,
                         [this] { Input([](ui::Control& c) { c.UserClick(); }); });
    }

protected:
    void SyncKind(ui::Control& control) override {
        auto& model = As<ui::CommandButton>(control);
        auto* button = static_cast<QPushButton*>(Widget());
        const QString text = ToQString(model.Caption());
        if (button->text() != text) {
            button->setText(text);
        }
        button->setDefault(model.Default());
        button->setFocusPolicy(model.TabStop() ? Qt::StrongFocus : Qt::ClickFocus);
    }
};

class CheckBoxAdapter : public ControlAdapter {
public:
    CheckBoxAdapter(ViewMirror& mirror, const ui::ControlPtr& control) : ControlAdapter(mirror, control) {
        auto* box = new QCheckBox();
        box->setTristate(true); // grayed is a value the model can set
        SetWidget(box);
        // The model toggles on a user click; the widget's own toggle is overwritten by the next sync.
        QObject::connect(box, &QCheckBox::clicked, [this] { Input([](ui::Control& c) { c.UserClick(); }); });
    }

protected:
    void SyncKind(ui::Control& control) override {
        auto& model = As<ui::CheckBox>(control);
        auto* box = static_cast<QCheckBox*>(Widget());
        const QString text = ToQString(model.Caption());
        if (box->text() != text) {
            box->setText(text);
        }
        const Qt::CheckState state = model.Value() == ui::vbChecked  ? Qt::Checked
                                     : model.Value() == ui::vbGrayed ? Qt::PartiallyChecked
                                                                     : Qt::Unchecked;
        if (box->checkState() != state) {
            box->setCheckState(state);
        }
    }
};

class OptionButtonAdapter : public ControlAdapter {
public:
    OptionButtonAdapter(ViewMirror& mirror, const ui::ControlPtr& control) : ControlAdapter(mirror, control) {
        auto* option = new QRadioButton();
        option->setAutoExclusive(false); // the model clears the other options of the container
        SetWidget(option);
        QObject::connect(option, &QRadioButton::clicked,
                         [this] { Input([](ui::Control& c) { c.UserClick(); }); });
    }

protected:
    void SyncKind(ui::Control& control) override {
        auto& model = As<ui::OptionButton>(control);
        auto* option = static_cast<QRadioButton*>(Widget());
        const QString text = ToQString(model.Caption());
        if (option->text() != text) {
            option->setText(text);
        }
        if (option->isChecked() != model.Value()) {
            option->setChecked(model.Value());
        }
    }
};

// Typing at the model's caret is the model's typing (UserType, with its MaxLength and Locked rules);
// any other edit (a deletion, a paste elsewhere) sets the whole text, which raises Change the same way.
void ApplyUserEdit(ui::TextBox& box, const QString& edited) {
    if (box.Locked() || !box.Enabled() || !box.IsShownInView()) {
        return;
    }
    const QString before = ToQString(box.Text());
    if (edited == before) {
        return;
    }
    qsizetype prefix = 0;
    while (prefix < before.size() && prefix < edited.size() && before[prefix] == edited[prefix]) {
        ++prefix;
    }
    qsizetype suffix = 0;
    while (suffix < before.size() - prefix && suffix < edited.size() - prefix &&
           before[before.size() - 1 - suffix] == edited[edited.size() - 1 - suffix]) {
        ++suffix;
    }
    const bool pureInsertion = prefix + suffix == before.size();
    const auto caret = static_cast<int32_t>(before.left(prefix).toUcs4().size());
    if (pureInsertion && caret == box.SelStart()) {
        box.UserType(FromQString(edited.mid(prefix, edited.size() - prefix - suffix)));
    } else {
        box.Text(FromQString(edited));
    }
}

class TextBoxAdapter : public ControlAdapter {
public:
    TextBoxAdapter(ViewMirror& mirror, const ui::ControlPtr& control) : ControlAdapter(mirror, control) {
        // The toolkit fixes MultiLine at design time, so the widget is chosen once.
        auto& model = static_cast<ui::TextBox&>(*control);
        if (model.MultiLine()) {
            auto* edit = new QPlainTextEdit();
            m_Multi = edit;
            SetWidget(edit);
            Watch(edit->viewport());
            QObject::connect(edit, &QPlainTextEdit::textChanged, [this, edit] {
                const QString text = edit->toPlainText();
                Input([&text](ui::Control& c) { ApplyUserEdit(static_cast<ui::TextBox&>(c), text); });
            });
        } else {
            auto* edit = new QLineEdit();
            m_Single = edit;
            SetWidget(edit);
            QObject::connect(edit, &QLineEdit::textEdited, [this](const QString& text) {
                Input([&text](ui::Control& c) { ApplyUserEdit(static_cast<ui::TextBox&>(c), text); });
            });
        }
    }

protected:
    bool BackIsBase() const override { return true; }
    void SyncKind(ui::Control& control) override {
        auto& model = As<ui::TextBox>(control);
        const QString text = ToQString(model.Text());
        if (m_Single != nullptr) {
            if (m_Single->text() != text) {
                m_Single->setText(text);
            }
            m_Single->setReadOnly(model.Locked());
            m_Single->setMaxLength(model.MaxLength() > 0 ? model.MaxLength() : 32767);
            return;
        }
        if (m_Multi->toPlainText() != text) {
            m_Multi->setPlainText(text);
            // Appending (a log) leaves the caret at the end, and the end in view.
            if (model.SelStart() == static_cast<int32_t>(text.toUcs4().size())) {
                m_Multi->moveCursor(QTextCursor::End);
                m_Multi->ensureCursorVisible();
            }
        }
        m_Multi->setReadOnly(model.Locked());
        const int16_t bars = model.ScrollBars();
        m_Multi->setVerticalScrollBarPolicy((bars & 2) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        m_Multi->setHorizontalScrollBarPolicy((bars & 1) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        m_Multi->setLineWrapMode((bars & 1) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    }

private:
    QLineEdit* m_Single = nullptr;
    QPlainTextEdit* m_Multi = nullptr;
};

QStringList ItemsOf(const ui::ListControl& list) {
    QStringList items;
    for (int32_t i = 0; i < list.ListCount(); ++i) {
        items.push_back(ToQString(list.List(i)));
    }
    return items;
}

class ComboBoxAdapter : public ControlAdapter {
public:
    ComboBoxAdapter(ViewMirror& mirror, const ui::ControlPtr& control) : ControlAdapter(mirror, control) {
        auto* combo = new QComboBox();
        combo->setInsertPolicy(QComboBox::NoInsert);
        SetWidget(combo);
        QObject::connect(combo, &QComboBox::activated, [this](int index) {
            Input([index](ui::Control& c) { static_cast<ui::ComboBox&>(c).UserSelect(index); });
        });
    }

protected:
    bool BackIsBase() const override { return true; }
    void SyncKind(ui::Control& control) override {
        auto& model = As<ui::ComboBox>(control);
        auto* combo = static_cast<QComboBox*>(Widget());
        const bool editable = model.Style() == 0;
        if (combo->isEditable() != editable) {
            combo->setEditable(editable);
            if (editable) {
                QLineEdit* edit = combo->lineEdit();
                Watch(edit);
                QObject::connect(edit, &QLineEdit::textEdited, [this](const QString& text) {
                    Input([&text](ui::Control& c) {
                        if (c.Enabled() && c.IsShownInView()) {
                            static_cast<ui::ComboBox&>(c).Text(FromQString(text));
                        }
                    });
                });
            }
        }
        const QSignalBlocker editBlocker(combo->lineEdit());
        const QStringList items = ItemsOf(model);
        QStringList shown;
        for (int i = 0; i < combo->count(); ++i) {
            shown.push_back(combo->itemText(i));
        }
        if (shown != items) {
            combo->clear();
            combo->addItems(items);
        }
        if (combo->currentIndex() != model.ListIndex()) {
            combo->setCurrentIndex(model.ListIndex());
        }
        if (editable && combo->currentText() != ToQString(model.Text())) {
            combo->setEditText(ToQString(model.Text()));
        }
    }
};

class ListBoxAdapter : public ControlAdapter {
public:
    ListBoxAdapter(ViewMirror& mirror, const ui::ControlPtr& control) : ControlAdapter(mirror, control) {
        auto* list = new QListWidget();
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        SetWidget(list);
        Watch(list->viewport());
        // Keyboard moves and clicks alike; changes made by a sync are blocked.
        QObject::connect(list, &QListWidget::currentRowChanged, [this](int row) {
            if (row >= 0) {
                Input([row](ui::Control& c) { static_cast<ui::ListControl&>(c).UserSelect(row); });
            }
        });
    }

protected:
    bool BackIsBase() const override { return true; }
    void SyncKind(ui::Control& control) override {
        auto& model = As<ui::ListControl>(control);
        auto* list = static_cast<QListWidget*>(Widget());
        const QStringList items = ItemsOf(model);
        QStringList shown;
        for (int i = 0; i < list->count(); ++i) {
            shown.push_back(list->item(i)->text());
        }
        if (shown != items) {
            list->clear();
            list->addItems(items);
        }
        if (list->currentRow() != model.ListIndex()) {
            list->setCurrentRow(model.ListIndex());
        }
    }
};

class FrameAdapter : public ControlAdapter {
public:
    FrameAdapter(ViewMirror& mirror, const ui::ControlPtr& control) : ControlAdapter(mirror, control) {
        SetWidget(new QGroupBox());
    }
    QWidget* ChildHost() const override { return Widget(); }

protected:
    bool ClickOnRelease() const override { return true; }
    void SyncKind(ui::Control& control) override {
        auto* frame = static_cast<QGroupBox*>(Widget());
        const QString title = ToQString(control.Caption());
        if (frame->title() != title) {
            frame->setTitle(title);
        }
    }
};

// Refreshes a surface whose painting code is the model's (a picture box with Paint handlers, a sited
// user control): once when first shown and whenever its size changed, as a window system would.
class PaintTracker {
public:
    bool NeedsPaint(float width, float height) {
        if (m_Painted && width == m_Width && height == m_Height) {
            return false;
        }
        m_Painted = true;
        m_Width = width;
        m_Height = height;
        return true;
    }

private:
    bool m_Painted = false;
    float m_Width = 0;
    float m_Height = 0;
};

class PictureBoxAdapter : public ControlAdapter {
public:
    PictureBoxAdapter(ViewMirror& mirror, const ui::ControlPtr& control) : ControlAdapter(mirror, control) {
        auto* canvas = new CanvasWidget();
        canvas->paint = [this](QPainter& painter) { PaintBox(painter); };
        SetWidget(canvas);
    }
    QWidget* ChildHost() const override { return Widget(); }

protected:
    bool ClickOnRelease() const override { return true; }
    void SyncKind(ui::Control& control) override {
        auto& box = As<ui::PictureBox>(control);
        if (box.Paint.HasHandlers() && m_Tracker.NeedsPaint(box.Width(), box.Height())) {
            box.Refresh();
        }
    }

private:
    void PaintBox(QPainter& painter) {
        const auto control = Model();
        if (!control) {
            return;
        }
        auto& box = As<ui::PictureBox>(*control);
        QWidget* widget = Widget();
        painter.fillRect(widget->rect(), ToQColor(box.BackColor()));
        const int border = box.BorderStyle() == 1 ? 2 : 0;
        if (box.Picture()) {
            const QPixmap pixmap = PicturePixmap(*box.Picture());
            if (!pixmap.isNull()) {
                painter.drawPixmap(border, border, pixmap);
            }
        }
        ReplayDisplayList(painter, box.Canvas());
        if (border > 0) {
            qDrawShadePanel(&painter, widget->rect(), widget->palette(), true, border / 2);
        }
    }
    PaintTracker m_Tracker;
};

class VScrollBarAdapter : public ControlAdapter {
public:
    VScrollBarAdapter(ViewMirror& mirror, const ui::ControlPtr& control) : ControlAdapter(mirror, control) {
        auto* bar = new QScrollBar(Qt::Vertical);
        SetWidget(bar);
        QObject::connect(bar, &QAbstractSlider::actionTriggered,
                         [this, bar](int action) { Act(bar, action); });
        QObject::connect(bar, &QAbstractSlider::sliderReleased, [this, bar] {
            const auto position = static_cast<int16_t>(bar->sliderPosition());
            Input(
                [position](ui::Control& c) { static_cast<ui::VScrollBar&>(c).UserScroll(position, false); });
        });
    }

protected:
    void SyncKind(ui::Control& control) override {
        auto& model = As<ui::VScrollBar>(control);
        auto* bar = static_cast<QScrollBar*>(Widget());
        const int low = std::min(model.Min(), model.Max());
        const int high = std::max(model.Min(), model.Max());
        bar->setRange(low, high);
        // Min above Max puts Min at the top still, as the toolkit draws it.
        bar->setInvertedAppearance(model.Min() > model.Max());
        bar->setInvertedControls(model.Min() > model.Max());
        bar->setSingleStep(model.SmallChange());
        bar->setPageStep(model.LargeChange());
        if (bar->value() != model.Value()) {
            bar->setValue(model.Value());
        }
    }

private:
    void Act(QScrollBar* bar, int action) {
        auto step = [this](int16_t steps, bool page) {
            Input([=](ui::Control& c) { static_cast<ui::VScrollBar&>(c).UserStep(steps, page); });
        };
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
            step(1, false);
            break;
        case QAbstractSlider::SliderSingleStepSub:
            step(-1, false);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            step(1, true);
            break;
        case QAbstractSlider::SliderPageStepSub:
            step(-1, true);
            break;
        case QAbstractSlider::SliderMove: {
            const auto position = static_cast<int16_t>(bar->sliderPosition());
            Input([position](ui::Control& c) { static_cast<ui::VScrollBar&>(c).UserScroll(position, true); });
            break;
        }
        default:
            return;
        }
        // Qt applies the action's own position after this signal; the model's value wins.
        if (const auto control = Model()) {
            const QSignalBlocker blocker(bar);
            bar->setSliderPosition(static_cast<ui::VScrollBar&>(*control).Value());
        }
    }
};

// A tab row over a panel, as the toolkit's strip draws it; the controls shown on a tab are siblings
// lying above the strip.
class TabStripAdapter : public ControlAdapter {
public:
    TabStripAdapter(ViewMirror& mirror, const ui::ControlPtr& control) : ControlAdapter(mirror, control) {
        auto* canvas = new CanvasWidget();
        m_Bar = new QTabBar(canvas);
        m_Bar->setExpanding(false);
        m_Bar->setDrawBase(false);
        Watch(m_Bar);
        canvas->paint = [this, canvas](QPainter& painter) {
            QRect panel = canvas->rect();
            panel.setTop(m_Bar->height() - 1);
            painter.fillRect(canvas->rect(), canvas->palette().color(QPalette::Window));
            qDrawShadePanel(&painter, panel, canvas->palette(), false, 1);
        };
        canvas->resized = [this, canvas] {
            m_Bar->setGeometry(0, 0, canvas->width(), m_Bar->sizeHint().height());
        };
        SetWidget(canvas);
        QObject::connect(m_Bar, &QTabBar::currentChanged, [this](int index) {
            if (index >= 0) {
                Input([index](ui::Control& c) { static_cast<ui::TabStrip&>(c).UserSelectTab(index + 1); });
            }
        });
    }

protected:
    void SyncKind(ui::Control& control) override {
        auto& strip = As<ui::TabStrip>(control);
        const QSignalBlocker blocker(m_Bar);
        while (m_Bar->count() > strip.Tabs().Count()) {
            m_Bar->removeTab(m_Bar->count() - 1);
        }
        for (int32_t i = 1; i <= strip.Tabs().Count(); ++i) {
            const ui::TabPtr& tab = strip.Tabs().Item(i);
            if (m_Bar->count() < i) {
                m_Bar->addTab(QString());
            }
            m_Bar->setTabText(i - 1, ToQString(tab->Caption()));
            m_Bar->setTabToolTip(i - 1, ToQString(tab->ToolTipText()));
        }
        const int selected = strip.SelectedItem() ? strip.SelectedItem()->Index() - 1 : -1;
        if (m_Bar->currentIndex() != selected) {
            m_Bar->setCurrentIndex(selected);
        }
        m_Bar->setGeometry(0, 0, Widget()->width(), m_Bar->sizeHint().height());
    }

private:
    QTabBar* m_Bar;
};

class StatusBarAdapter : public ControlAdapter {
public:
    StatusBarAdapter(ViewMirror& mirror, const ui::ControlPtr& control) : ControlAdapter(mirror, control) {
        auto* canvas = new CanvasWidget();
        canvas->paint = [this](QPainter& painter) { PaintBar(painter); };
        SetWidget(canvas);
    }

protected:
    bool ClickOnRelease() const override { return true; }

private:
    void PaintBar(QPainter& painter) {
        const auto control = Model();
        if (!control) {
            return;
        }
        auto& bar = As<ui::StatusBar>(*control);
        QWidget* widget = Widget();
        painter.fillRect(widget->rect(), ToQColor(bar.BackColor()));
        painter.setPen(ToQColor(bar.ForeColor()));
        for (const ui::PanelPtr& panel : bar.Panels()) {
            if (!panel->Visible()) {
                continue;
            }
            QRect rect = TwipsRectToPixels(bar.PanelLeft(*panel), 0, panel->Width(), bar.Height());
            rect.adjust(1, 2, -1, 0);
            qDrawShadePanel(&painter, rect, widget->palette(), true, 1);
            QRect inner = rect.adjusted(3, 1, -3, -1);
            if (panel->Picture()) {
                const QPixmap pixmap = PicturePixmap(*panel->Picture());
                if (!pixmap.isNull()) {
                    painter.drawPixmap(inner.left(), inner.top() + (inner.height() - pixmap.height()) / 2,
                                       pixmap);
                    inner.setLeft(inner.left() + pixmap.width() + 2);
                }
            }
            painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, ToQString(panel->Text()));
        }
    }
};

class ProgressBarAdapter : public ControlAdapter {
public:
    // The model's Single range is shown in this many steps.
    static constexpr int kSteps = 10000;

    ProgressBarAdapter(ViewMirror& mirror, const ui::ControlPtr& control) : ControlAdapter(mirror, control) {
        auto* bar = new QProgressBar();
        bar->setRange(0, kSteps);
        bar->setTextVisible(false);
        SetWidget(bar);
    }

protected:
    bool ClickOnRelease() const override { return true; }
    void SyncKind(ui::Control& control) override {
        auto& model = As<ui::ProgressBar>(control);
        const float span = model.Max() - model.Min();
        const int value =
            span > 0 ? static_cast<int>(std::lround((model.Value() - model.Min()) / span * kSteps)) : 0;
        static_cast<QProgressBar*>(Widget())->setValue(std::clamp(value, 0, kSteps));
    }
};

// A menu has no place on the view: it is a pop-up the frame opens; choosing an entry is the model's
// UserChoose.
class MenuAdapter : public ControlAdapter {
public:
    MenuAdapter(ViewMirror& mirror, const ui::ControlPtr& control)
        : ControlAdapter(mirror, control), m_Menu(std::make_unique<QMenu>()) {
        Watch(m_Menu.get());
    }
    QWidget* PublicWidget() const override { return m_Menu.get(); }
    void Place(QWidget* host) override { (void)host; }

protected:
    void SyncKind(ui::Control& control) override {
        auto& menu = As<ui::Menu>(control);
        const QSignalBlocker blocker(m_Menu.get());
        const QList<QAction*> actions = m_Menu->actions();
        if (actions.size() != menu.ItemCount()) {
            m_Menu->clear();
            for (int32_t number = 1; number <= menu.ItemCount(); ++number) {
                QAction* action = m_Menu->addAction(QString());
                QObject::connect(action, &QAction::triggered, [this, number] {
                    Input([number](ui::Control& c) { static_cast<ui::Menu&>(c).UserChoose(number); });
                });
            }
        }
        const QList<QAction*> current = m_Menu->actions();
        for (int32_t number = 1; number <= menu.ItemCount(); ++number) {
            const ui::Menu::Item& item = menu.GetItem(number);
            QAction* action = current[number - 1];
            const QSignalBlocker actionBlocker(action);
            action->setText(ToQString(item.caption));
            action->setCheckable(item.checked);
            action->setChecked(item.checked);
            action->setEnabled(item.enabled);
            action->setVisible(item.visible);
        }
        m_Menu->setEnabled(menu.Enabled());
    }

private:
    std::unique_ptr<QMenu> m_Menu;
};

// Timer and image list: nothing on screen.
class NoWidgetAdapter : public ControlAdapter {
public:
    using ControlAdapter::ControlAdapter;
};

// A kind the renderer has no adapter for: its area in its back colour, so the layout stays readable.
class SurfaceAdapter : public ControlAdapter {
public:
    SurfaceAdapter(ViewMirror& mirror, const ui::ControlPtr& control) : ControlAdapter(mirror, control) {
        auto* canvas = new CanvasWidget();
        canvas->paint = [this, canvas](QPainter& painter) {
            if (const auto c = Model()) {
                painter.fillRect(canvas->rect(), ToQColor(c->BackColor()));
            }
        };
        SetWidget(canvas);
    }

protected:
    bool ClickOnRelease() const override { return true; }
};

} // namespace

// A user control sited on the view: a nested mirror of its own controls and display list, placed and
// shown by the extender.
class ExtenderAdapter : public ControlAdapter {
public:
    ExtenderAdapter(ViewMirror& mirror, const ui::ControlPtr& control) : ControlAdapter(mirror, control) {
        auto& extender = static_cast<ui::Extender&>(*control);
        m_Inner =
            std::unique_ptr<ViewMirror>(new ViewMirror(*extender.Object(), mirror.Kinds(), nullptr, &mirror));
        SetWidget(m_Inner->Widget());
    }
    ~ExtenderAdapter() override { m_Inner.reset(); }
    QWidget* NestedWidgetFor(const ui::Control& control) const override {
        return m_Inner->WidgetFor(control);
    }
    QWidget* Surface() const override { return Widget(); }

protected:
    bool ClickOnRelease() const override { return true; }
    bool ShownInModel(const ui::Control& control) const override {
        return control.Visible() && static_cast<const ui::Extender&>(control).Object()->WindowShown();
    }
    void SyncKind(ui::Control& control) override {
        (void)control;
        m_Inner->Sync();
    }

private:
    std::unique_ptr<ViewMirror> m_Inner;
};

namespace {

using Factory = std::unique_ptr<ControlAdapter> (*)(ViewMirror&, const ui::ControlPtr&);

// Null when the control is not of the model class the adapter is written for (a registry that made
// a kind of this name with another class); the caller then shows a plain surface.
template <class Adapter, class Model>
std::unique_ptr<ControlAdapter> Make(ViewMirror& mirror, const ui::ControlPtr& control) {
    if (dynamic_cast<Model*>(control.get()) == nullptr) {
        return nullptr;
    }
    return std::make_unique<Adapter>(mirror, control);
}

struct AdapterRow {
    std::string_view typeName;
    Factory make;
};

// One row per toolkit kind of the kind registry.
constexpr AdapterRow kAdapters[] = {
    {"Label", Make<LabelAdapter, ui::Label>},
    {"CommandButton", Make<CommandButtonAdapter, ui::CommandButton>},
    {"CheckBox", Make<CheckBoxAdapter, ui::CheckBox>},
    {"OptionButton", Make<OptionButtonAdapter, ui::OptionButton>},
    {"TextBox", Make<TextBoxAdapter, ui::TextBox>},
    {"ComboBox", Make<ComboBoxAdapter, ui::ComboBox>},
    {"ListBox", Make<ListBoxAdapter, ui::ListBox>},
    {"FileListBox", Make<ListBoxAdapter, ui::FileListBox>},
    {"Frame", Make<FrameAdapter, ui::Frame>},
    {"PictureBox", Make<PictureBoxAdapter, ui::PictureBox>},
    {"VScrollBar", Make<VScrollBarAdapter, ui::VScrollBar>},
    {"TabStrip", Make<TabStripAdapter, ui::TabStrip>},
    {"StatusBar", Make<StatusBarAdapter, ui::StatusBar>},
    {"ProgressBar", Make<ProgressBarAdapter, ui::ProgressBar>},
    {"Menu", Make<MenuAdapter, ui::Menu>},
    {"Timer", Make<NoWidgetAdapter, ui::Timer>},
    {"ImageList", Make<NoWidgetAdapter, ui::ImageList>},
};

const AdapterRow* FindRow(std::string_view typeName) {
    for (const AdapterRow& row : kAdapters) {
        if (row.typeName == typeName) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace

bool HasToolkitAdapter(std::string_view typeName) {
    return FindRow(typeName) != nullptr;
}

std::unique_ptr<ControlAdapter> MakeAdapter(ViewMirror& mirror, const ui::ControlPtr& control,
                                            const ui::KindRegistry& kinds) {
    const ui::ControlKind* kind = kinds.Find(control->TypeName());
    const bool userControlKind = kind != nullptr && kind->category == ui::KindCategory::UserControl;
    if (dynamic_cast<ui::Extender*>(control.get()) != nullptr) {
        return std::make_unique<ExtenderAdapter>(mirror, control);
    }
    if (!userControlKind) {
        if (const AdapterRow* row = FindRow(control->TypeName())) {
            if (auto adapter = row->make(mirror, control)) {
                return adapter;
            }
        }
    }
    return std::make_unique<SurfaceAdapter>(mirror, control);
}

} // namespace frame::qt
