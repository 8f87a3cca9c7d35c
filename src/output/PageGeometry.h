#pragma once
// Where the pages of a score lie in document units (0.25 mm): page n,
// counted from 1, spans x from 20 to 20 + page width and y from
// 20 + (n - 1) x page height to 20 + n x page height. The view, the page
// painter, export and printing all place pages through these functions.

#include "document/Box.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace melonta::PageGeometry {

// Room around the stacked pages, on every side.
inline constexpr int32_t kPageOrigin = 20;

inline int32_t clampUnits(int64_t v)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Top edge of page n.
inline int32_t pageTop(int32_t pageHeight, int page)
{
    return clampUnits(kPageOrigin + int64_t(page - 1) * pageHeight);
}

// Pages first..last as one box.
inline Box pagesBox(int32_t pageWidth, int32_t pageHeight, int first, int last)
{
    return Box{kPageOrigin, pageTop(pageHeight, first), clampUnits(int64_t(kPageOrigin) + pageWidth),
               pageTop(pageHeight, last + 1)};
}

inline Box pageBox(int32_t pageWidth, int32_t pageHeight, int page)
{
    return pagesBox(pageWidth, pageHeight, page, page);
}

// The page holding document y (pages beyond the last still count).
inline int pageAt(int32_t pageHeight, int32_t y)
{
    if (pageHeight <= 0)
        return 1;
    const int64_t offset = int64_t(y) - kPageOrigin;
    return offset < 0 ? 1 : static_cast<int>(std::min<int64_t>(offset / pageHeight + 1, INT32_MAX));
}

} // namespace melonta::PageGeometry
