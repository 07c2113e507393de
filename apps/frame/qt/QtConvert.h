// Conversions between the widget model and Qt: twips and pixels, OLE colours, fonts, texts, key codes,
// pictures, display-list replay and the screen metrics a Qt screen gives the model.
#pragma once

#include "platform/ui/Colors.h"
#include "platform/ui/DisplayList.h"
#include "platform/ui/Picture.h"
#include "platform/ui/ScreenMetrics.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <Qt>

#include <cstdint>
#include <string>
#include <string_view>

class QPainter;
class QScreen;

namespace frame::qt {

// Pixels exist only here: the model holds Single twips, the current screen metrics give the scale.
// Edges are rounded, not sizes, so controls that touch in twips touch on screen too.
int TwipsToPixelX(float twips);
int TwipsToPixelY(float twips);
QRect TwipsRectToPixels(float left, float top, float width, float height);
float PixelsToTwipX(double pixels);
float PixelsToTwipY(double pixels);

// Through the model's one palette, so that screen and headless tests agree on every system colour.
QColor ToQColor(platform::ui::OleColor color);
// The point size as given; a family the machine lacks falls back to Qt's default sans-serif face.
QFont ToQFont(const platform::ui::Font& font);

QString ToQString(std::string_view text);
std::string FromQString(const QString& text);

// The toolkit's key code for a Qt key (letters as upper case, F1 = 112, ...); 0 for a key the
// toolkit has no code for, which the renderer then does not report.
int16_t KeyCodeFromQt(int qtKey);
// vbShiftMask / vbCtrlMask / vbAltMask.
int16_t ShiftFromQt(Qt::KeyboardModifiers modifiers);
// vbLeftButton / vbRightButton / vbMiddleButton, combined.
int16_t ButtonsFromQt(Qt::MouseButtons buttons);

// The picture's pixels, decoded once per file and cached; a null pixmap when Qt cannot read the file
// (the control then shows no picture rather than failing).
QPixmap PicturePixmap(const platform::ui::Picture& picture);

// Paints the operations in order, clipped to the list's clip, with the painter's origin at the
// control's top-left corner.
void ReplayDisplayList(QPainter& painter, const platform::ui::DisplayList& list);

// Metrics for a real screen: twips per pixel from its logical DPI (1440 / dpi) and text measured with
// Qt's font metrics. A null screen gives the model's defaults (96 dpi, deterministic text widths).
platform::ui::ScreenMetrics ScreenMetricsFor(const QScreen* screen);

} // namespace frame::qt
