#include "apps/frame/qt/QtConvert.h"

#include "platform/ui/Control.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPixmapCache>
#include <QScreen>

#include <cmath>
#include <type_traits>

namespace frame::qt {

namespace ui = platform::ui;

int TwipsToPixelX(float twips) {
    return static_cast<int>(std::lround(ui::TwipsToPixelsX(twips)));
}

int TwipsToPixelY(float twips) {
    return static_cast<int>(std::lround(ui::TwipsToPixelsY(twips)));
}

QRect TwipsRectToPixels(float left, float top, float width, float height) {
    const int x1 = TwipsToPixelX(left);
    const int y1 = TwipsToPixelY(top);
    const int x2 = TwipsToPixelX(left + width);
    const int y2 = TwipsToPixelY(top + height);
    return QRect(x1, y1, x2 - x1, y2 - y1);
}

float PixelsToTwipX(double pixels) {
    return ui::PixelsToTwipsX(static_cast<float>(pixels));
}

float PixelsToTwipY(double pixels) {
    return ui::PixelsToTwipsY(static_cast<float>(pixels));
}

QColor ToQColor(ui::OleColor color) {
    const ui::Rgb rgb = ui::ResolveColor(color);
    return QColor(rgb.r, rgb.g, rgb.b);
}

QFont ToQFont(const ui::Font& font) {
    QFont qfont(ToQString(font.name));
    qfont.setStyleHint(QFont::SansSerif);
    if (font.size > 0) {
        qfont.setPointSizeF(font.size);
    }
    qfont.setBold(font.bold);
    return qfont;
}

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string FromQString(const QString& text) {
    return text.toStdString();
}

namespace {

struct KeyRow {
    int qtKey;
    int16_t keyCode;
};

// The toolkit's codes for the keys that are not letters or digits.
constexpr KeyRow kKeys[] = {
    {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},       {Qt::Key_Backtab, 9},    {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},    {Qt::Key_Shift, 16},    {Qt::Key_Control, 17},   {Qt::Key_Alt, 18},
    {Qt::Key_Pause, 19},    {Qt::Key_CapsLock, 20}, {Qt::Key_Escape, 27},    {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},   {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},       {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},     {Qt::Key_Up, 38},       {Qt::Key_Right, 39},     {Qt::Key_Down, 40},
    {Qt::Key_Insert, 45},   {Qt::Key_Delete, 46},   {Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 107},
    {Qt::Key_Minus, 109},   {Qt::Key_Period, 190},  {Qt::Key_Comma, 188},    {Qt::Key_Slash, 111},
};

} // namespace

int16_t KeyCodeFromQt(int qtKey) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
        return static_cast<int16_t>('A' + (qtKey - Qt::Key_A));
    }
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
        return static_cast<int16_t>('0' + (qtKey - Qt::Key_0));
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
        return static_cast<int16_t>(112 + (qtKey - Qt::Key_F1));
    }
    for (const KeyRow& row : kKeys) {
        if (row.qtKey == qtKey) {
            return row.keyCode;
        }
    }
    return 0;
}

int16_t ShiftFromQt(Qt::KeyboardModifiers modifiers) {
    int16_t shift = 0;
    if (modifiers & Qt::ShiftModifier) {
        shift |= ui::vbShiftMask;
    }
    if (modifiers & Qt::ControlModifier) {
        shift |= ui::vbCtrlMask;
    }
    if (modifiers & Qt::AltModifier) {
        shift |= ui::vbAltMask;
    }
    return shift;
}

int16_t ButtonsFromQt(Qt::MouseButtons buttons) {
    int16_t result = 0;
    if (buttons & Qt::LeftButton) {
        result |= ui::vbLeftButton;
    }
    if (buttons & Qt::RightButton) {
        result |= ui::vbRightButton;
    }
    if (buttons & Qt::MiddleButton) {
        result |= ui::vbMiddleButton;
    }
    return result;
}

QPixmap PicturePixmap(const ui::Picture& picture) {
    const QString key = QStringLiteral("dtm-picture:") + ToQString(picture.Path());
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap.load(ToQString(picture.Path()));
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

void ReplayDisplayList(QPainter& painter, const ui::DisplayList& list) {
    painter.save();
    painter.setClipRect(
        QRectF(0, 0, ui::TwipsToPixelsX(list.ClipWidth()), ui::TwipsToPixelsY(list.ClipHeight())));
    for (const ui::DrawOp& op : list.Ops()) {
        std::visit(
            [&painter](const auto& item) {
                using T = std::decay_t<decltype(item)>;
                if constexpr (std::is_same_v<T, ui::FillBoxOp>) {
                    const QRect rect =
                        TwipsRectToPixels(item.x1, item.y1, item.x2 - item.x1, item.y2 - item.y1);
                    painter.fillRect(rect, ToQColor(item.color));
                } else if constexpr (std::is_same_v<T, ui::LineOp>) {
                    QPen pen(ToQColor(item.color));
                    pen.setWidthF(item.widthPixels);
                    pen.setCosmetic(true);
                    painter.setPen(pen);
                    painter.drawLine(QPointF(ui::TwipsToPixelsX(item.x1), ui::TwipsToPixelsY(item.y1)),
                                     QPointF(ui::TwipsToPixelsX(item.x2), ui::TwipsToPixelsY(item.y2)));
                } else if constexpr (std::is_same_v<T, ui::TextOp>) {
                    painter.setPen(ToQColor(item.color));
                    const QFont font = ToQFont(item.font);
                    painter.setFont(font);
                    const QFontMetricsF metrics(font);
                    painter.drawText(
                        QPointF(ui::TwipsToPixelsX(item.x), ui::TwipsToPixelsY(item.y) + metrics.ascent()),
                        ToQString(item.text));
                } else if constexpr (std::is_same_v<T, ui::PictureOp>) {
                    if (item.picture) {
                        const QPixmap pixmap = PicturePixmap(*item.picture);
                        if (!pixmap.isNull()) {
                            painter.drawPixmap(TwipsRectToPixels(item.x, item.y, item.width, item.height),
                                               pixmap);
                        }
                    }
                }
            },
            op);
    }
    painter.restore();
}

ui::ScreenMetrics ScreenMetricsFor(const QScreen* screen) {
    ui::ScreenMetrics metrics;
    if (screen == nullptr) {
        return metrics;
    }
    const double dpiX = screen->logicalDotsPerInchX();
    const double dpiY = screen->logicalDotsPerInchY();
    if (dpiX > 0 && dpiY > 0) {
        metrics.twipsPerPixelX = static_cast<float>(1440.0 / dpiX);
        metrics.twipsPerPixelY = static_cast<float>(1440.0 / dpiY);
    }
    const float tppX = metrics.twipsPerPixelX;
    const float tppY = metrics.twipsPerPixelY;
    metrics.textWidth = [tppX](std::string_view text, const ui::Font& font) {
        return static_cast<float>(QFontMetricsF(ToQFont(font)).horizontalAdvance(ToQString(text))) * tppX;
    };
    metrics.textHeight = [tppY](const ui::Font& font) {
        return static_cast<float>(QFontMetricsF(ToQFont(font)).height()) * tppY;
    };
    return metrics;
}

} // namespace frame::qt
