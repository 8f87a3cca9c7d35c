#pragma once
// Builds a ScoreText from a list of cells with exact sizes and spacing, so
// layout and drawing tests can state geometry directly.

#include "FakeTextServices.h"
#include "document/ScoreText.h"

#include <initializer_list>

namespace melonta::layouttest {

struct CellSpec {
    uint16_t code = 0x31;
    int width = 20;
    int height = 20;
    int columnPreset = 0;
    int columnValue = 0;
    int linePreset = 0;
    int lineValue = 0;
};

// The cells are inserted in order before the final line end; the last spec
// describes that final cell (which must be a line end, 13 or 10). Sizes are
// set directly after insertion and the text is laid out.
inline void fillText(ScoreText &text, std::initializer_list<CellSpec> specs)
{
    const CellSpec *last = specs.end() - 1;
    for (const CellSpec *s = specs.begin(); s != last; ++s)
        text.insertCode(s->code, nullptr, 0);
    int i = 0;
    for (const CellSpec &s : specs) {
        ScoreCell &cell = text.cell(i++);
        cell.codeWord = s.code;
        cell.displayText = QString(QChar(s.code));
        cell.width = s.width;
        cell.height = s.height;
        cell.columnSpacingPreset = s.columnPreset;
        cell.columnSpacingValue = s.columnValue;
        cell.lineSpacingPreset = s.linePreset;
        cell.lineSpacingValue = s.lineValue;
    }
    text.relayout();
}

inline CellSpec glyph(int width, int height = 20) { return CellSpec{0x31, width, height}; }
inline CellSpec code(uint16_t c, int width = 20, int height = 20) { return CellSpec{c, width, height}; }
inline CellSpec lineEnd(int width = 10, int height = 20) { return CellSpec{13, width, height}; }
inline CellSpec distributedEnd(int width = 10, int height = 20) { return CellSpec{10, width, height}; }

} // namespace melonta::layouttest
