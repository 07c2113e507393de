#include "platform/ui/Colors.h"

#include <array>

namespace platform::ui {

namespace {

// Indexed by the low byte of a system colour.
constexpr std::array<Rgb, 25> kSystemPalette = {{
    {192, 192, 192}, // 0 scroll bars
    {0, 128, 128},   // 1 desktop
    {0, 0, 128},     // 2 active title bar
    {128, 128, 128}, // 3 inactive title bar
    {192, 192, 192}, // 4 menu bar
    {255, 255, 255}, // 5 window background
    {0, 0, 0},       // 6 window frame
    {0, 0, 0},       // 7 menu text
    {0, 0, 0},       // 8 window text
    {255, 255, 255}, // 9 title bar text
    {192, 192, 192}, // 10 active border
    {192, 192, 192}, // 11 inactive border
    {128, 128, 128}, // 12 application workspace
    {0, 0, 128},     // 13 highlight
    {255, 255, 255}, // 14 highlight text
    {192, 192, 192}, // 15 button face
    {128, 128, 128}, // 16 button shadow
    {128, 128, 128}, // 17 grey text
    {0, 0, 0},       // 18 button text
    {192, 192, 192}, // 19 inactive title bar text
    {255, 255, 255}, // 20 3D highlight
    {0, 0, 0},       // 21 3D dark shadow
    {223, 223, 223}, // 22 3D light
    {0, 0, 0},       // 23 tool-tip text
    {255, 255, 225}, // 24 tool-tip background
}};

} // namespace

Rgb ResolveColor(OleColor color) {
    if (IsSystemColor(color)) {
        const uint32_t index = color & 0xFFFFFFu;
        return index < kSystemPalette.size() ? kSystemPalette[index] : Rgb{};
    }
    if ((color & 0xFF000000u) != 0) {
        return Rgb{};
    }
    return Rgb{static_cast<uint8_t>(color & 0xFF), static_cast<uint8_t>((color >> 8) & 0xFF),
               static_cast<uint8_t>((color >> 16) & 0xFF)};
}

} // namespace platform::ui
