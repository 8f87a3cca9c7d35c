#pragma once
// Small builders shared by the notation text tests: code words as the
// keyboard maps produce them and fonts for notation and text cells.

#include "document/LogFont.h"
#include "document/ScoreText.h"

#include <QString>
#include <cstdint>

namespace melonta::testing {

// A code word as keyboard map `mode` produces it for `key`.
inline uint32_t codeWordFor(int mode, int key, uint16_t glyph)
{
    return (static_cast<uint32_t>(mode) << 24) | (static_cast<uint32_t>(key) << 16) | glyph;
}

inline LogFont textFont(const QString &face = QStringLiteral("宋体"), int height = -20)
{
    LogFont font;
    font.height = height;
    font.weight = 400;
    font.setFaceName(face);
    return font;
}

inline QString glyphsOf(const ScoreText &text)
{
    QString out;
    for (int i = 0; i < text.cellCount(); ++i)
        out.append(QChar(text.cell(i).glyph()));
    return out;
}

} // namespace melonta::testing
