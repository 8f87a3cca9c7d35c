#include "parts/PartHandles.h"

#include <algorithm>

namespace melonta::PartHandles {

unsigned mask(const Box &rect, double size)
{
    unsigned bits = 0x0F; // the corners are always there
    const int w = std::abs(rect.width());
    const int h = std::abs(rect.height());
    if (w - 3 * size > 4)
        bits |= (1u << Top) | (1u << Bottom);
    if (h - 3 * size > 4)
        bits |= (1u << Left) | (1u << Right);
    return bits;
}

QRectF rectOf(const Box &rect, int index, double size, bool outside)
{
    const double l = std::min(rect.left, rect.right);
    const double t = std::min(rect.top, rect.bottom);
    const double r = std::max(rect.left, rect.right);
    const double b = std::max(rect.top, rect.bottom);
    // Outside handles sit beyond the edges; inside ones within them.
    const double x0 = outside ? l - size : l;
    const double y0 = outside ? t - size : t;
    const double x1 = outside ? r : r - size;
    const double y1 = outside ? b : b - size;
    const double cx = (l + r) / 2 - size / 2;
    const double cy = (t + b) / 2 - size / 2;
    switch (index) {
    case TopLeft:
        return {x0, y0, size, size};
    case TopRight:
        return {x1, y0, size, size};
    case BottomRight:
        return {x1, y1, size, size};
    case BottomLeft:
        return {x0, y1, size, size};
    case Top:
        return {cx, y0, size, size};
    case Right:
        return {x1, cy, size, size};
    case Bottom:
        return {cx, y1, size, size};
    case Left:
        return {x0, cy, size, size};
    default:
        return {};
    }
}

} // namespace melonta::PartHandles
