#pragma once
// Builds a ScoreText from a list of cells with exact sizes and spacing, so
// layout and drawing tests can state geometry directly.

#include "FakeTextServices.h"
#include "document/ScoreText.h"

#include <initializer_list>

namespace melonta::layouttest {

struct CellShape {
    uint16_t code = 0x31;
    int width = 20;
    int height = 20;
    int columnPreset = 0;
    int columnValue = 0;
    int linePreset = 0;
    int lineValue = 0;
};

// The cells are inserted in order before the final line end; the last entry
// describes that final cell (which must be a line end, 13 or 10). Sizes are
// set directly after insertion and the text is laid out.
inline void fillText(ScoreText &text, std::initializer_list<CellShape> shapes)
{
    const CellShape *last = shapes.end() - 1;
    for (const CellShape *s = shapes.begin(); s != last; ++s)
        text.insertCode(s->code, nullptr, 0);
    int i = 0;
    for (const CellShape &s : shapes) {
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

inline CellShape glyph(int width, int height = 20) { return CellShape{0x31, width, height}; }
inline CellShape code(uint16_t c, int width = 20, int height = 20) { return CellShape{c, width, height}; }
inline CellShape lineEnd(int width = 10, int height = 20) { return CellShape{13, width, height}; }
inline CellShape distributedEnd(int width = 10, int height = 20) { return CellShape{10, width, height}; }

} // namespace melonta::layouttest
