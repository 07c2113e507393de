#include "platform/ui/DisplayList.h"

#include <algorithm>
#include <utility>

namespace platform::ui {

void DisplayList::FillBox(float x1, float y1, float x2, float y2, OleColor color) {
    FillBoxOp op{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), color};
    op.x1 = std::max(op.x1, 0.0f);
    op.y1 = std::max(op.y1, 0.0f);
    op.x2 = std::min(op.x2, m_ClipWidth);
    op.y2 = std::min(op.y2, m_ClipHeight);
    if (op.x1 < op.x2 && op.y1 < op.y2) {
        m_Ops.emplace_back(op);
    }
}

void DisplayList::Line(float x1, float y1, float x2, float y2, OleColor color, float widthPixels) {
    m_Ops.emplace_back(LineOp{x1, y1, x2, y2, color, widthPixels});
}

void DisplayList::Text(float x, float y, std::string text, OleColor color, const Font& font) {
    m_Ops.emplace_back(TextOp{x, y, std::move(text), color, font});
}

void DisplayList::DrawPicture(PicturePtr picture, float x, float y, float width, float height) {
    if (picture) {
        m_Ops.emplace_back(PictureOp{x, y, width, height, std::move(picture)});
    }
}

} // namespace platform::ui
