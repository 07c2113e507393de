// ScreenMetrics: twips per pixel and the one text-measurement function the model uses (injectable).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform::ui {

// A control's font. The default is the toolkit's default dialog font.
struct Font {
    std::string name = "MS Sans Serif";
    float size = 8.25f; // points
    bool bold = false;
    bool operator==(const Font&) const = default;
};

// Everything the model needs to know about a screen. Headless code and tests use the defaults: 15 twips
// per pixel (96 dpi) and a text width that depends only on the character count and the font, so layouts
// computed from text widths are the same on every machine. A renderer installs the real screen's values.
struct ScreenMetrics {
    float twipsPerPixelX = 15.0f;
    float twipsPerPixelY = 15.0f;
    // Width in twips of a single-line text in the font; empty means the deterministic default.
    std::function<float(std::string_view text, const Font& font)> textWidth;
    // Height in twips of one line in the font; empty means the deterministic default.
    std::function<float(const Font& font)> textHeight;
};

const ScreenMetrics& CurrentScreenMetrics();
// Installs new metrics and answers the former ones.
ScreenMetrics SetScreenMetrics(ScreenMetrics metrics);

// Installs metrics for a scope (a test) and restores the former ones afterwards.
class ScopedScreenMetrics {
public:
    explicit ScopedScreenMetrics(ScreenMetrics metrics) : m_Previous(SetScreenMetrics(std::move(metrics))) {}
    ~ScopedScreenMetrics() { SetScreenMetrics(std::move(m_Previous)); }
    ScopedScreenMetrics(const ScopedScreenMetrics&) = delete;
    ScopedScreenMetrics& operator=(const ScopedScreenMetrics&) = delete;

private:
    ScreenMetrics m_Previous;
};

// The default measurement: every character (not byte) is size x 10 twips wide, bold adds a tenth;
// a line is size x 25 twips high.
float DefaultTextWidth(std::string_view text, const Font& font);
float DefaultTextHeight(const Font& font);

// Through the current metrics.
float TextWidth(std::string_view text, const Font& font);
float TextHeight(const Font& font);
float PixelsToTwipsX(float pixels);
float PixelsToTwipsY(float pixels);
float TwipsToPixelsX(float twips);
float TwipsToPixelsY(float twips);

} // namespace platform::ui
