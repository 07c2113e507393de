#include "platform/ui/ScreenMetrics.h"

#include "platform/os/VbString.h"

#include <utility>

namespace platform::ui {

namespace {

ScreenMetrics& Metrics() {
    static ScreenMetrics metrics;
    return metrics;
}

} // namespace

const ScreenMetrics& CurrentScreenMetrics() {
    return Metrics();
}

ScreenMetrics SetScreenMetrics(ScreenMetrics metrics) {
    return std::exchange(Metrics(), std::move(metrics));
}

float DefaultTextWidth(std::string_view text, const Font& font) {
    const float perChar = font.size * 10.0f * (font.bold ? 1.1f : 1.0f);
    return static_cast<float>(os::Len(text)) * perChar;
}

float DefaultTextHeight(const Font& font) {
    return font.size * 25.0f;
}

float TextWidth(std::string_view text, const Font& font) {
    const ScreenMetrics& metrics = Metrics();
    return metrics.textWidth ? metrics.textWidth(text, font) : DefaultTextWidth(text, font);
}

float TextHeight(const Font& font) {
    const ScreenMetrics& metrics = Metrics();
    return metrics.textHeight ? metrics.textHeight(font) : DefaultTextHeight(font);
}

float PixelsToTwipsX(float pixels) {
    return pixels * Metrics().twipsPerPixelX;
}
float PixelsToTwipsY(float pixels) {
    return pixels * Metrics().twipsPerPixelY;
}
float TwipsToPixelsX(float twips) {
    return twips / Metrics().twipsPerPixelX;
}
float TwipsToPixelsY(float twips) {
    return twips / Metrics().twipsPerPixelY;
}

} // namespace platform::ui
