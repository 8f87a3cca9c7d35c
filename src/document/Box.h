#pragma once
// A rectangle as the records store it: left, top, right, bottom with the
// right and bottom edges exclusive. QRect's inclusive right edge would make
// every record field off by one, so layout and records use this instead.

#include <QRect>
#include <cstdint>

namespace melonta {

struct Box {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    bool containsY(int32_t y) const { return top <= y && y < bottom; }
    bool contains(int32_t x, int32_t y) const { return left <= x && x < right && containsY(y); }
    bool intersects(const Box &o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
    QRect toQRect() const { return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)); }
    QRectF toQRectF() const { return QRectF(left, top, right - left, bottom - top); }
    static Box fromQRect(const QRect &r) { return {r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }

    friend bool operator==(const Box &, const Box &) = default;
};

} // namespace melonta
