// OLE colours: plain RGB values and system colours, and the one palette that turns them into RGB.
#pragma once

#include <cstdint>

namespace platform::ui {

// An OLE colour: 0x00BBGGRR for a plain colour, 0x800000nn for system colour nn.
using OleColor = uint32_t;

// The system colours the views use, under the toolkit's names.
inline constexpr OleColor vbScrollBars = 0x80000000;
inline constexpr OleColor vbDesktop = 0x80000001;
inline constexpr OleColor vbActiveTitleBar = 0x80000002;
inline constexpr OleColor vbMenuBar = 0x80000004;
inline constexpr OleColor vbWindowBackground = 0x80000005;
inline constexpr OleColor vbWindowFrame = 0x80000006;
inline constexpr OleColor vbMenuText = 0x80000007;
inline constexpr OleColor vbWindowText = 0x80000008;
inline constexpr OleColor vbHighlight = 0x8000000D;
inline constexpr OleColor vbHighlightText = 0x8000000E;
inline constexpr OleColor vbButtonFace = 0x8000000F;
inline constexpr OleColor vbButtonShadow = 0x80000010;
inline constexpr OleColor vbGrayText = 0x80000011;
inline constexpr OleColor vbButtonText = 0x80000012;
inline constexpr OleColor vb3DHighlight = 0x80000014;
inline constexpr OleColor vbInfoText = 0x80000017;
inline constexpr OleColor vbInfoBackground = 0x80000018;

struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    bool operator==(const Rgb&) const = default;
};

constexpr OleColor RgbColor(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<OleColor>(r) | (static_cast<OleColor>(g) << 8) | (static_cast<OleColor>(b) << 16);
}

constexpr bool IsSystemColor(OleColor color) {
    return (color & 0xFF000000u) == 0x80000000u;
}

// The colour a renderer paints for an OLE colour. System colours come from one fixed palette (the
// classic desktop scheme), so headless tests and every screen agree; a system index outside the
// palette and any other high byte paint black rather than failing, as a stale stored colour must not
// stop a view from drawing.
Rgb ResolveColor(OleColor color);

} // namespace platform::ui
