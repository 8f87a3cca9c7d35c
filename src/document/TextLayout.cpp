#include "document/TextLayout.h"

#include "document/NoteDescriptor.h"
#include "document/ScoreText.h"
#include "document/TextServices.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace melonta {
namespace {

constexpr int kConnectorKey = 95; // "_": the keyboard-map entry that joins underlines
constexpr int kKeyboardMaps = 5;

// Whole units from the pen position. Geometry read from a damaged file can
// be absurd; saturate instead of overflowing.
int32_t truncUnit(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (v <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

int32_t ceilUnit(float v) { return truncUnit(std::ceil(static_cast<double>(v))); }

int32_t clampUnit(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// The per-row and per-column arrays grow with zeros as indices are used.
int32_t &slot(std::vector<int32_t> &array, int32_t index)
{
    const auto i = static_cast<size_t>(index);
    if (i >= array.size())
        array.resize(i + 1, 0);
    return array[i];
}

int32_t valueAt(const std::vector<int32_t> &array, int32_t index)
{
    const auto i = static_cast<size_t>(index);
    return index >= 0 && i < array.size() ? array[i] : 0;
}

int durationIndexOf(const GlyphLookup &glyphs, const ScoreCell &cell)
{
    return NoteDescriptor::durationIndexOf(glyphs.noteDescriptor(cell.glyph()));
}

// One relayout asks each keyboard map for its connector glyph at most once,
// and every connector of that map shares the one string.
class ConnectorGlyphs {
public:
    const QString &forMode(int mode)
    {
        static const QString none;
        if (mode < 0 || mode >= kKeyboardMaps)
            return none; // duration indices beyond the maps have no connector
        const auto m = static_cast<size_t>(mode);
        if (!m_known[m]) {
            const uint16_t glyph = glyphOf(TextServices::keyboardMaps().entry(mode, kConnectorKey));
            if (glyph != 0)
                m_text[m] = QString(QChar(glyph));
            m_known[m] = true;
        }
        return m_text[m];
    }

private:
    std::array<QString, kKeyboardMaps> m_text;
    std::array<bool, kKeyboardMaps> m_known{};
};

} // namespace

// --- measuring ------------------------------------------------------------------

void TextLayout::measure(ScoreCell &cell, const LogFont *font)
{
    if (font)
        cell.font = *font;
    if (cell.displayText.isEmpty())
        cell.displayText = QString(QChar(cell.glyph()));

    const TextMeasurer &measurer = TextServices::measurer();
    const QSize extent = measurer.measure(cell.font, cell.displayText);
    cell.width = extent.width();
    cell.height = extent.height();
    if (cell.width == 0)
        cell.width = measurer.averageCharWidth(cell.font);

    if (cell.glyph() == GlyphCode::NarrowSeparator) {
        cell.width = 1; // drawn as a space, but takes almost no room
        cell.displayText = QStringLiteral(" ");
    }
    cell.box.right = clampUnit(int64_t{cell.box.left} + cell.width);
    cell.box.bottom = clampUnit(int64_t{cell.box.top} + cell.height);
}

int TextLayout::lineSpacing(int preset, int value, int rowHeight, int defaultPreset, int defaultValue)
{
    if (preset == -1) {
        preset = defaultPreset;
        value = defaultValue;
    }
    const int64_t h = rowHeight;
    switch (preset) {
    case 1: return clampUnit(h * 6 / 5);
    case 2: return clampUnit(h * 3 / 2);
    case 3: return clampUnit(h * 2);
    case 4: return clampUnit(int64_t{value} * 4); // millimetres to units
    default: return rowHeight;
    }
}

// --- relayout ---------------------------------------------------------------------

void TextLayout::run()
{
    distribute();
    placeRows();
    placePages();
    placeCaret();
}

void TextLayout::distribute()
{
    auto &cells = m_text.m_cells;
    const int count = static_cast<int>(cells.size());
    int first = 0; // start of the pending paragraph
    for (int i = 0; i < count; ++i) {
        ScoreCell &cell = *cells[static_cast<size_t>(i)];
        cell.extraWidth = 0.0f;
        cell.stretched = 0;
        if (!cell.connectorText.isEmpty())
            cell.connectorText = QString();

        const uint16_t glyph = cell.glyph();
        if (glyph == GlyphCode::LineEnd) {
            first = i + 1;
        } else if (glyph == GlyphCode::DistributedLineEnd) {
            distributeParagraph(first, i);
            first = i + 1;
        }
    }
}

// Cells first..lineEnd, the last being a 10. Joins the underlines of
// neighbouring notes, and when the paragraph fits on one row spreads the
// space left over the cells before its last glyph, in proportion to their
// widths, so the last glyph and the line end close the row at the right.
void TextLayout::distributeParagraph(int first, int lineEnd)
{
    auto &cells = m_text.m_cells;
    auto at = [&](int i) -> ScoreCell & { return *cells[static_cast<size_t>(i)]; };
    const int n = lineEnd - first + 1;

    int64_t sum = 0;
    for (int i = first; i <= lineEnd; ++i)
        sum += at(i).width;

    const GlyphLookup &glyphs = TextServices::glyphs();
    ConnectorGlyphs connectors;
    int current = durationIndexOf(glyphs, at(first));
    for (int j = first; j < lineEnd; ++j) {
        const int next = durationIndexOf(glyphs, at(j + 1));
        if (current > 0 && next > 0)
            at(j).connectorText = connectors.forMode(std::min(current, next));
        current = next;
    }

    const Box &rect = m_text.m_textRect;
    if (rect.left + sum < rect.right && n > 2) {
        const int64_t gap = rect.right - sum - rect.left;
        int64_t spread = 0;
        for (int i = first; i <= lineEnd - 2; ++i)
            spread += at(i).width;
        if (spread <= 0)
            return; // nothing has a width to scale: leave the paragraph as it is
        for (int i = first; i <= lineEnd - 2; ++i) {
            ScoreCell &cell = at(i);
            cell.extraWidth = static_cast<float>(int64_t{cell.width} * gap) / static_cast<float>(spread);
            cell.stretched = 1;
        }
    }
}

void TextLayout::placeRows()
{
    auto &rowHeights = m_text.m_rowHeights;
    auto &columnEnds = m_text.m_columnEnds;
    auto &glyphWidths = m_text.m_columnGlyphWidths;
    auto &columnStretched = m_text.m_columnStretched;
    const Box &rect = m_text.m_textRect;
    const int32_t L = rect.left;
    const int32_t R = rect.right;

    rowHeights.assign(2, 0);
    columnEnds.assign(2, 0);
    columnEnds[0] = L;
    glyphWidths.assign(2, 0);
    columnStretched.assign(2, 0);

    float x = static_cast<float>(L); // the pen, a 32-bit float like the stored extra widths
    int32_t k = 1;                   // row
    int32_t f = 1;                   // column
    bool first = false;              // the next counted cell starts the row's height afresh

    auto startRow = [&](const ScoreCell &cell) {
        ++k;
        slot(rowHeights, k) = cell.height;
    };
    // Row height update: a 0x8EFF glyph never counts; after a line end the
    // first counted cell replaces whatever an uncounted one left.
    auto updateRowHeight = [&](const ScoreCell &cell) {
        if (cell.glyph() == GlyphCode::RowHeightless)
            return;
        int32_t &h = slot(rowHeights, k);
        if (first) {
            h = cell.height;
            first = false;
        } else {
            h = std::max(h, cell.height);
        }
    };
    auto placeFixed = [&](ScoreCell &cell, int64_t w) {
        cell.glyphBox.left = truncUnit(static_cast<float>((w - cell.width) / 2) + x);
        cell.glyphBox.right = clampUnit(int64_t{cell.glyphBox.left} + cell.width);
        cell.box.left = truncUnit(x);
        cell.box.right = truncUnit(static_cast<float>(w) + x);
        cell.column = f;
        cell.row = k;
        x = static_cast<float>(cell.box.right);
    };
    auto recordFixedColumn = [&](const ScoreCell &cell) {
        slot(columnEnds, f) = cell.box.right;
        slot(glyphWidths, f) = cell.width;
        slot(columnStretched, f) = 0;
    };

    for (auto &owned : m_text.m_cells) {
        ScoreCell &cell = *owned;
        cell.glyphBox = cell.box;
        if (slot(rowHeights, k) == 0)
            slot(rowHeights, k) = cell.height;

        const int preset = cell.columnSpacingPreset;
        const bool alignAbove = preset == 1 && valueAt(columnEnds, f) != 0;
        const bool fixedWidth = preset == 2 && cell.columnSpacingValue > 0;
        const int64_t fixed = int64_t{cell.columnSpacingValue} * 4; // millimetres to units

        if (cell.isLineEnd()) {
            if (alignAbove) {
                const int32_t F = valueAt(columnEnds, f - 1);
                cell.box.left = F;
                cell.box.right = valueAt(columnEnds, f);
                cell.glyphBox.left = clampUnit(F - (int64_t{valueAt(glyphWidths, f)} - cell.width) / 2);
                cell.glyphBox.right = clampUnit(int64_t{cell.glyphBox.left} + cell.width);
            } else if (fixedWidth) {
                placeFixed(cell, fixed);
                recordFixedColumn(cell);
            } else {
                cell.box.left = truncUnit(x);
                cell.box.right = truncUnit(static_cast<float>(cell.width) + cell.extraWidth + x);
                cell.glyphBox = cell.box;
            }
            cell.column = f;
            cell.row = k;
            f = 1;
            ++k;
            x = static_cast<float>(L);
            first = true;
            continue;
        }

        if (alignAbove) {
            // Centre the glyph in the slot of the same column in the row above;
            // over a distributed row, centre it on that row's glyph instead.
            if (x > R) {
                startRow(cell);
                f = 1;
            }
            const int32_t F = valueAt(columnEnds, f - 1);
            const int32_t K = valueAt(columnEnds, f);
            const int64_t c = valueAt(columnStretched, f) ? int64_t{valueAt(glyphWidths, f)} - cell.width
                                                          : int64_t{K} - cell.width - F;
            cell.glyphBox.left = clampUnit(F + c / 2);
            cell.glyphBox.right = clampUnit(int64_t{cell.glyphBox.left} + cell.width);
            cell.box.left = F;
            cell.box.right = K;
            cell.column = f;
            cell.row = k;
            x = static_cast<float>(K);
            updateRowHeight(cell);
            ++f;
        } else if (fixedWidth) {
            if (x > R) {
                startRow(cell);
                f = 1;
                x = static_cast<float>(L);
            }
            placeFixed(cell, fixed);
            updateRowHeight(cell);
            recordFixedColumn(cell);
            ++f;
        } else if (x + static_cast<float>(cell.width) > static_cast<float>(R)) {
            // Free flow, wrapping: the cell opens the next row.
            startRow(cell);
            cell.box.left = L;
            x = static_cast<float>(L + cell.width) + cell.extraWidth;
            cell.box.right = truncUnit(x);
            cell.column = 1;
            cell.row = k;
            slot(columnEnds, 1) = cell.box.right;
            slot(glyphWidths, 1) = cell.width;
            slot(columnStretched, 1) = cell.stretched;
            cell.glyphBox = cell.box;
            f = 2;
        } else {
            updateRowHeight(cell);
            cell.box.left = ceilUnit(x);
            x = x + static_cast<float>(cell.width) + cell.extraWidth;
            cell.box.right = ceilUnit(x);
            cell.column = f;
            cell.row = k;
            slot(glyphWidths, f) = cell.width;
            slot(columnEnds, f) = cell.box.right;
            slot(columnStretched, f) = cell.stretched;
            cell.glyphBox = cell.box;
            ++f;
        }
    }
    m_text.m_rowCount = k;
}

void TextLayout::placePages()
{
    const Box &rect = m_text.m_textRect;
    const Box &margins = m_text.m_margins;
    const int64_t pageHeight = int64_t{margins.top} + margins.bottom + (int64_t{rect.bottom} - rect.top);
    const auto &rowHeights = m_text.m_rowHeights;
    auto &cells = m_text.m_cells;
    const size_t count = cells.size();

    int64_t y = rect.top;
    int64_t bottom = rect.bottom;
    int32_t page = 1;
    size_t i = 0;
    for (int32_t r = 1; r < m_text.m_rowCount; ++r) {
        const int32_t height = valueAt(rowHeights, r);
        // A row never spans pages; the spacing before it is dropped on a new page.
        if (y + height > bottom) {
            y = rect.top + pageHeight * page;
            bottom = rect.bottom + pageHeight * page;
            ++page;
        }
        const int32_t top = clampUnit(y);
        const int32_t rowBottom = clampUnit(y + height);
        for (; i < count && cells[i]->row == r; ++i) {
            ScoreCell &cell = *cells[i];
            cell.page = page;
            cell.box.top = top;
            cell.box.bottom = rowBottom;
            cell.glyphBox.top = top;
            cell.glyphBox.bottom = rowBottom;
        }
        // The space above the next row is set by its first cell.
        if (i < count) {
            const ScoreCell &next = *cells[i];
            y += lineSpacing(next.lineSpacingPreset, next.lineSpacingValue, height,
                             m_text.m_defaultLineSpacingPreset, m_text.m_defaultLineSpacingValue);
        }
    }
    m_text.m_pageCount = page;
}

void TextLayout::placeCaret()
{
    const int caret = m_text.m_caret;
    if (caret >= 0 && caret < m_text.cellCount()) {
        const Box &box = m_text.cell(caret).box;
        m_text.m_caretPosition = QPoint(box.left, box.top);
    }
}

// --- ScoreText's layout entry points ---------------------------------------------------

void ScoreText::relayout() { TextLayout(*this).run(); }

void ScoreText::measureCell(ScoreCell &cell, const LogFont *font) const { TextLayout::measure(cell, font); }

int ScoreText::lineSpacing(int preset, int value, int rowHeight) const
{
    return TextLayout::lineSpacing(preset, value, rowHeight, m_defaultLineSpacingPreset, m_defaultLineSpacingValue);
}

int ScoreText::rowHeight(int row) const { return valueAt(m_rowHeights, row); }

} // namespace melonta
