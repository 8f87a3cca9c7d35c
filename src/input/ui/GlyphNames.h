#pragma once
// The names of the notation glyphs, as the glyph table gives them, so that
// screen readers (and the window tests) can tell symbol buttons apart.

#include <QHash>
#include <QString>
#include <cstdint>

namespace melonta::GlyphNames {

// Reads the glyph table text: "code<TAB>name<TAB>..." lines, code in
// hexadecimal; comments (#) and malformed lines are skipped.
QHash<uint32_t, QString> parse(const QString &table);

// The name of a glyph from the built-in table; "U+XXXX" when it has none.
QString of(uint32_t code);

} // namespace melonta::GlyphNames
