#pragma once
// What a copy of the score puts on the clipboard: the region as an SVG
// drawing (notation as outlines, so it pastes correctly where the notation
// fonts are missing) and as a PNG picture for programs that take only
// raster images.

#include "document/Box.h"

#include <QString>
#include <memory>

class QMimeData;

namespace melonta {

struct PageSource;

namespace ScoreCopy {

inline constexpr auto kSvgMimeType = "image/svg+xml";
inline constexpr auto kPngMimeType = "image/png";

// The clipboard data of `region` (document units); null when nothing
// could be drawn (an empty or impossibly large region).
std::unique_ptr<QMimeData> mimeData(const PageSource &source, const Box &region);

} // namespace ScoreCopy
} // namespace melonta
