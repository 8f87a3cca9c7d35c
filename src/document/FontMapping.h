#pragma once
// The one place where a stored LogFont becomes a QFont. Sizes are layout
// units (pixels at one unit per pixel); notation faces never fall back to
// other fonts, since their codes are CJK ideographs elsewhere.

#include "document/LogFont.h"

#include <QFont>

namespace melonta {

QFont toQFont(const LogFont &font);

// The other way, for a font dialog's answer: the record `base` with face,
// em height (units = pixels), weight, italic, underline and strike-out
// taken from `font`.
LogFont logFontFrom(const QFont &font, const LogFont &base);

// Points to layout units at the fixed 96 dots per inch every machine uses,
// so files and layouts are identical everywhere.
constexpr int pointsToUnits(double points) { return static_cast<int>(points * 96.0 / 72.0 + 0.5); }

} // namespace melonta
