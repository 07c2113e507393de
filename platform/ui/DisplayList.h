// DisplayList: what an owner-drawn control painted (boxes, lines, texts, pictures), for tests and renderers.
#pragma once

#include "platform/ui/Colors.h"
#include "platform/ui/Picture.h"
#include "platform/ui/ScreenMetrics.h"

#include <string>
#include <variant>
#include <vector>

namespace platform::ui {

// All coordinates are twips relative to the control's top-left corner; x2/y2 are exclusive.
struct FillBoxOp {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    OleColor color = 0;
    bool operator==(const FillBoxOp&) const = default;
};
struct LineOp {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    OleColor color = 0;
    float widthPixels = 1; // marks are one screen pixel wide whatever the scale
    bool operator==(const LineOp&) const = default;
};
struct TextOp {
    float x = 0, y = 0; // top-left of the text
    std::string text;
    OleColor color = 0;
    Font font;
    bool operator==(const TextOp&) const = default;
};
struct PictureOp {
    float x = 0, y = 0, width = 0, height = 0;
    PicturePtr picture;
    bool operator==(const PictureOp&) const = default;
};
using DrawOp = std::variant<FillBoxOp, LineOp, TextOp, PictureOp>;

// Operations in painting order; a renderer replays them clipped to the control's size (the clip).
// Filled boxes are clipped here already, so a test sees what will be visible; a box that falls wholly
// outside is dropped.
class DisplayList {
public:
    void Clear() { m_Ops.clear(); }
    void SetClip(float width, float height) {
        m_ClipWidth = width;
        m_ClipHeight = height;
    }
    float ClipWidth() const { return m_ClipWidth; }
    float ClipHeight() const { return m_ClipHeight; }

    // The corners may be given in any order.
    void FillBox(float x1, float y1, float x2, float y2, OleColor color);
    void Line(float x1, float y1, float x2, float y2, OleColor color, float widthPixels = 1);
    void Text(float x, float y, std::string text, OleColor color, const Font& font = {});
    void DrawPicture(PicturePtr picture, float x, float y, float width, float height);

    const std::vector<DrawOp>& Ops() const { return m_Ops; }

private:
    std::vector<DrawOp> m_Ops;
    float m_ClipWidth = 0;
    float m_ClipHeight = 0;
};

} // namespace platform::ui
