#pragma once
// The raster image of image export: every page one under the other, drawn by
// the page painter on white with no editing marks.

#include <QImage>
#include <QSize>

namespace melonta {

struct Box;
struct PageSource;

// Largest image made (1 GiB of 32-bit pixels, and no side whose bytes per
// line would overflow): beyond it export asks for a smaller zoom instead of
// exhausting memory.
inline constexpr qint64 kMaxImagePixels = qint64(1) << 28;
inline constexpr int kMaxImageSide = 0x7FFFFFFF / 4;

// Pixel size of the all-pages image: paper width × zoom by paper height ×
// page count × zoom, each product truncated. An empty size when the image
// would be empty or too large.
QSize documentImageSize(const PageSource &source, double zoom);

// Page 1's corner (20, 20) lands on the top-left pixel. A null image when
// documentImageSize is empty or memory runs out.
QImage renderDocumentImage(const PageSource &source, double zoom);

// A region of the pages (document units) as a raster image at `zoom` pixels
// per unit, on white, under the same size limits. Null when too large.
QImage imageOfRegion(const PageSource &source, const Box &region, double zoom);

} // namespace melonta
