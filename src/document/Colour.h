#pragma once
// Records keep colours as 32-bit 0x00BBGGRR values; these are the only
// conversions between that form and QColor.

#include <QColor>
#include <cstdint>

namespace melonta {

constexpr uint32_t colourRef(int red, int green, int blue)
{
    return static_cast<uint32_t>(red & 0xFF) | (static_cast<uint32_t>(green & 0xFF) << 8)
           | (static_cast<uint32_t>(blue & 0xFF) << 16);
}

// Fully opaque; the unused top byte of a stored value is ignored.
inline QColor toQColor(uint32_t ref)
{
    return QColor(static_cast<int>(ref & 0xFF), static_cast<int>((ref >> 8) & 0xFF),
                  static_cast<int>((ref >> 16) & 0xFF));
}

inline uint32_t fromQColor(const QColor &colour) { return colourRef(colour.red(), colour.green(), colour.blue()); }

} // namespace melonta
