#pragma once
// The resize handles of a part's frame: four corners always, edge middles
// when the side is long enough. Shared by drawing (selection decoration)
// and hit testing so both agree on where the handles are.

#include "document/Box.h"

#include <QRectF>

namespace melonta::PartHandles {

// Handle indices; Body is a hit inside the rectangle.
constexpr int TopLeft = 0, TopRight = 1, BottomRight = 2, BottomLeft = 3;
constexpr int Top = 4, Right = 5, Bottom = 6, Left = 7, Body = 8;
constexpr int Count = 8;

// Default handle edge length in device pixels.
constexpr double kDefaultSize = 4.0;

// Bit i set when handle i is present for rect with handles of edge size.
unsigned mask(const Box &rect, double size);

// Square of handle index for rect; with outside, handles lie outside rect.
QRectF rectOf(const Box &rect, int index, double size, bool outside = true);

} // namespace melonta::PartHandles
