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
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The per-row and per-column arrays grow with zeros as indices are used.
inline int32_t &slot(std::vector<int32_t> &array, int32_t index)
{
    const auto i = static_cast<size_t>(index);
    if (i >= array.size())
        array.resize(i + 1, 0);
    return array[i];
}

inline int32_t valueAt(const std::vector<int32_t> &array, int32_t index)
{
    const auto i = static_cast<size_t>(index);
    return index >= 0 && i < array.size() ? array[i] : 0;
}

int durationIndexOf(const GlyphLookup &glyphs, const ScoreCell &cell)
{
    return NoteDescriptor::durationIndexOf(glyphs.noteDescriptor(cell.glyph()));
}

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
    case 1:
        return clampUnit(h * 6 / 5);
    case 2:
        return clampUnit(h * 3 / 2);
    case 3:
        return clampUnit(h * 2);
    case 4:
        return clampUnit(int64_t{value} * 4); // millimetres to units
    default:
        return rowHeight;
    }
}

// --- relayout ---------------------------------------------------------------------

void TextLayout::run(bool whole)
{
    auto &cells = m_text.m_cells;
    const Box &rect = m_text.m_textRect;
    const Box &margins = m_text.m_margins;
    m_count = static_cast<int>(cells.size());
    m_pageHeight = int64_t{margins.top} + margins.bottom + (int64_t{rect.bottom} - rect.top);

    const ScoreText::LayoutBasis basis = currentBasis();
    const ScoreText::LayoutBasis &last = m_text.m_layoutBasis;
    const auto &changes = m_text.m_layoutChanges;
    const bool continuable = !whole && last.valid && !changes.everything && last.sameAs(basis);
    if (continuable && last.cellCount == m_count && changes.unchangedFront >= m_count) {
        // Nothing changed since the last layout.
        m_text.m_lastLayoutSpan = 0;
        placeCaret();
        return;
    }
    int start = 0;
    if (!continuable || !resume(start)) {
        startWhole();
        start = 0;
    }
    m_text.m_layoutBasis = basis;

    int paragraphEnd = start - 1;
    int stoppedAt = -1;
    for (int i = start; i < m_count; ++i) {
        if (i > paragraphEnd) {
            if (i > start && meetsPreviousLayout(i)) {
                stoppedAt = i;
                break;
            }
            saveCheckpoint(i);
            paragraphEnd = prepareParagraph(i);
        }
        placeCell(i);
    }
    if (stoppedAt < 0) {
        m_text.m_rowCount = m_row;
        m_text.m_pageCount = m_page;
        // Rows of a longer previous layout are gone.
        m_text.m_rowHeights.resize(static_cast<size_t>(std::max(m_row, 2)));
        m_text.m_lastLayoutSpan = m_count - start;
    } else {
        // Row and page counts and the heights of the rows from here on are
        // those of the previous layout.
        m_text.m_lastLayoutSpan = stoppedAt - start;
    }
    m_text.m_layoutBasis.valid = true;
    m_text.m_layoutBasis.cellCount = m_count;
    const auto &heights = m_text.m_rowHeights;
    m_text.m_tallestRow = heights.empty() ? 0 : *std::max_element(heights.begin(), heights.end());
    m_text.m_layoutChanges.reset(m_count);
    m_oldCheckpoints.clear();
    m_oldColumns.clear();
    placeCaret();
}

ScoreText::LayoutBasis TextLayout::currentBasis()
{
    ScoreText::LayoutBasis b;
    b.textRect = m_text.m_textRect;
    b.margins = m_text.m_margins;
    b.defaultPreset = m_text.m_defaultLineSpacingPreset;
    b.defaultValue = m_text.m_defaultLineSpacingValue;
    b.glyphs = &TextServices::glyphs();
    b.keyboardMaps = &TextServices::keyboardMaps();
    for (int mode = 0; mode < kKeyboardMaps; ++mode)
        b.connectors[static_cast<size_t>(mode)] = connectorForMode(mode);
    return b;
}

void TextLayout::startWhole()
{
    const Box &rect = m_text.m_textRect;
    m_text.m_rowHeights.assign(2, 0);
    m_text.m_columnEnds.assign(2, 0);
    m_text.m_columnEnds[0] = rect.left;
    m_text.m_columnGlyphWidths.assign(2, 0);
    m_text.m_columnStretched.assign(2, 0);
    m_text.m_checkpoints.clear();
    m_text.m_checkpointColumns.clear();
    m_x = static_cast<float>(rect.left);
    m_row = 1;
    m_column = 1;
    m_first = false;
    m_y = rect.top;
    m_pageBottom = rect.bottom;
    m_page = 1;
    m_unplaced = 0;
    m_lastRowTop = rect.top;
    m_lastRowHeight = 0;
    m_rowFresh = true;
    m_unchangedFrom = m_count + 1; // nothing to meet
}

bool TextLayout::resume(int &start)
{
    auto &checkpoints = m_text.m_checkpoints;
    const auto &changes = m_text.m_layoutChanges;
    if (checkpoints.empty() || checkpoints.front().cell != 0)
        return false;
    // The last paragraph that starts within the unchanged front: its state
    // depends only on the cells before it.
    const auto after = std::upper_bound(checkpoints.begin(), checkpoints.end(), changes.unchangedFront,
                                        [](int cell, const Checkpoint &c) { return cell < c.cell; });
    const auto from = static_cast<size_t>(after - checkpoints.begin()) - 1;
    const Checkpoint c = checkpoints[from];
    if (c.cell >= m_count)
        return false;

    restoreColumns(c, m_text.m_checkpointColumns);
    // The previous layout's later checkpoints, to tell where the new layout
    // meets it again.
    m_oldCheckpoints.assign(checkpoints.begin() + static_cast<std::ptrdiff_t>(from) + 1, checkpoints.end());
    const size_t keep = c.columns;
    m_oldColumns.assign(m_text.m_checkpointColumns.begin() + static_cast<std::ptrdiff_t>(keep),
                        m_text.m_checkpointColumns.end());
    for (Checkpoint &old : m_oldCheckpoints)
        old.columns -= static_cast<uint32_t>(keep);
    m_reachFrom.assign(m_oldCheckpoints.size() + 1, 0);
    for (size_t k = m_oldCheckpoints.size(); k-- > 0;)
        m_reachFrom[k] = std::max(m_reachFrom[k + 1], m_oldCheckpoints[k].alignReach);
    m_nextOld = 0;
    checkpoints.resize(from);
    m_text.m_checkpointColumns.resize(keep);

    const Box &rect = m_text.m_textRect;
    m_x = static_cast<float>(rect.left);
    m_row = c.row;
    m_column = 1;
    m_first = c.first;
    m_page = c.page;
    m_pageBottom = c.pageBottom;
    m_lastRowTop = c.previousRowTop;
    m_lastRowHeight = c.previousRowHeight;
    m_y = c.previousRowTop;
    if (c.cell > 0) {
        const ScoreCell &first = *m_text.m_cells[static_cast<size_t>(c.cell)];
        m_y += lineSpacing(first.lineSpacingPreset, first.lineSpacingValue, c.previousRowHeight,
                           m_text.m_defaultLineSpacingPreset, m_text.m_defaultLineSpacingValue);
    }
    m_unplaced = c.cell;
    m_rowFresh = true;
    m_unchangedFrom = m_count - changes.unchangedBack;
    m_shift = m_count - m_text.m_layoutBasis.cellCount;
    start = c.cell;
    return true;
}

void TextLayout::saveCheckpoint(int cell)
{
    auto &pool = m_text.m_checkpointColumns;
    Checkpoint c;
    c.cell = cell;
    c.row = m_row;
    c.page = m_page;
    c.previousRowHeight = m_lastRowHeight;
    c.previousRowTop = m_lastRowTop;
    c.pageBottom = m_pageBottom;
    c.first = m_first;
    c.columns = static_cast<uint32_t>(pool.size());
    const auto &ends = m_text.m_columnEnds;
    const auto &widths = m_text.m_columnGlyphWidths;
    const auto &stretched = m_text.m_columnStretched;
    c.columnCount = static_cast<uint32_t>(std::max({ends.size(), widths.size(), stretched.size()}));
    // Each array padded with zeros to the longest, which is how they read.
    const auto copy = [&](const std::vector<int32_t> &array) {
        const size_t begin = pool.size();
        pool.insert(pool.end(), array.begin(), array.end());
        pool.resize(begin + c.columnCount, 0);
    };
    copy(ends);
    copy(widths);
    copy(stretched);
    m_text.m_checkpoints.push_back(c);
}

void TextLayout::restoreColumns(const Checkpoint &c, const std::vector<int32_t> &pool)
{
    const auto at = pool.begin() + static_cast<std::ptrdiff_t>(c.columns);
    const auto n = static_cast<std::ptrdiff_t>(c.columnCount);
    m_text.m_columnEnds.assign(at, at + n);
    m_text.m_columnGlyphWidths.assign(at + n, at + 2 * n);
    m_text.m_columnStretched.assign(at + 2 * n, at + 3 * n);
}

bool TextLayout::sameColumns(const Checkpoint &c, const std::vector<int32_t> &pool, int32_t reach) const
{
    // Arrays are compared as if padded with zeros, which is how they read.
    const auto same = [&](const std::vector<int32_t> &array, size_t offset) {
        const size_t n = static_cast<size_t>(reach) + 1;
        for (size_t k = 0; k < n; ++k) {
            const int32_t mine = k < array.size() ? array[k] : 0;
            const int32_t theirs = k < c.columnCount ? pool[c.columns + offset + k] : 0;
            if (mine != theirs)
                return false;
        }
        return true;
    };
    return same(m_text.m_columnEnds, 0) && same(m_text.m_columnGlyphWidths, c.columnCount)
           && same(m_text.m_columnStretched, 2 * size_t{c.columnCount});
}

bool TextLayout::meetsPreviousLayout(int cell)
{
    if (cell < m_unchangedFrom)
        return false;
    const int oldCell = cell - m_shift;
    while (m_nextOld < m_oldCheckpoints.size() && m_oldCheckpoints[m_nextOld].cell < oldCell)
        ++m_nextOld;
    if (m_nextOld >= m_oldCheckpoints.size())
        return false;
    const Checkpoint &old = m_oldCheckpoints[m_nextOld];
    if (old.cell != oldCell || old.row != m_row || old.page != m_page || old.previousRowHeight != m_lastRowHeight
        || old.previousRowTop != m_lastRowTop || old.pageBottom != m_pageBottom || old.first != m_first)
        return false;
    // Column slots matter only to cells aligned with the row above, and
    // only those such cells look at: if those agree, the rest of the text
    // reads and writes the same slots as before.
    const int32_t reach = m_reachFrom[m_nextOld];
    if (reach > 0 && !sameColumns(old, m_oldColumns, reach))
        return false;

    auto &checkpoints = m_text.m_checkpoints;
    auto &pool = m_text.m_checkpointColumns;
    const auto base = static_cast<uint32_t>(pool.size());
    pool.insert(pool.end(), m_oldColumns.begin() + old.columns, m_oldColumns.end());
    for (size_t k = m_nextOld; k < m_oldCheckpoints.size(); ++k) {
        Checkpoint c = m_oldCheckpoints[k];
        c.cell += m_shift;
        c.columns = c.columns - old.columns + base;
        checkpoints.push_back(c);
    }
    return true;
}

// Clears the distribution results of the paragraph starting at `first` and
// distributes it when a 10 ends it. Returns the index of its last cell.
int TextLayout::prepareParagraph(int first)
{
    auto &cells = m_text.m_cells;
    for (int i = first; i < m_count; ++i) {
        ScoreCell &cell = *cells[static_cast<size_t>(i)];
        cell.extraWidth = 0.0f;
        cell.stretched = 0;
        if (!cell.connectorText.isEmpty())
            cell.connectorText = QString();
        const uint16_t glyph = cell.glyph();
        if (glyph == GlyphCode::LineEnd)
            return i;
        if (glyph == GlyphCode::DistributedLineEnd) {
            distributeParagraph(first, i);
            return i;
        }
    }
    return m_count - 1;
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
    int current = durationIndexOf(glyphs, at(first));
    for (int j = first; j < lineEnd; ++j) {
        const int next = durationIndexOf(glyphs, at(j + 1));
        if (current > 0 && next > 0)
            at(j).connectorText = connectorForMode(std::min(current, next));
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

// One relayout asks each keyboard map for its connector glyph at most once,
// and every connector of that map shares the one string.
const QString &TextLayout::connectorForMode(int mode)
{
    static const QString none;
    if (mode < 0 || mode >= kKeyboardMaps)
        return none; // duration indices beyond the maps have no connector
    const auto m = static_cast<size_t>(mode);
    if (!m_connectorKnown[m]) {
        const uint16_t glyph = glyphOf(TextServices::keyboardMaps().entry(mode, kConnectorKey));
        if (glyph != 0)
            m_connectors[m] = QString(QChar(glyph));
        m_connectorKnown[m] = true;
    }
    return m_connectors[m];
}

// Row height update: a 0x8EFF glyph never counts; after a line end the first
// counted cell replaces whatever an uncounted one left.
void TextLayout::updateRowHeight(const ScoreCell &cell)
{
    if (cell.glyph() == GlyphCode::RowHeightless)
        return;
    int32_t &h = slot(m_text.m_rowHeights, m_row);
    if (m_first) {
        h = cell.height;
        m_first = false;
    } else {
        h = std::max(h, cell.height);
    }
}

// Cell `index` opens the next row, which takes its height.
void TextLayout::startRow(const ScoreCell &cell, int index)
{
    finishRow(index, index);
    ++m_row;
    slot(m_text.m_rowHeights, m_row) = cell.height;
    m_rowFresh = false;
}

void TextLayout::recordColumn(int32_t column, int32_t end, int32_t glyphWidth, int32_t stretched)
{
    slot(m_text.m_columnEnds, column) = end;
    slot(m_text.m_columnGlyphWidths, column) = glyphWidth;
    slot(m_text.m_columnStretched, column) = stretched;
}

// A fixed-width column: the glyph centred in `width` units from the pen.
void TextLayout::placeFixed(ScoreCell &cell, int64_t width)
{
    cell.glyphBox.left = truncUnit(static_cast<float>((width - cell.width) / 2) + m_x);
    cell.glyphBox.right = clampUnit(int64_t{cell.glyphBox.left} + cell.width);
    cell.box.left = truncUnit(m_x);
    cell.box.right = truncUnit(static_cast<float>(width) + m_x);
    cell.column = m_column;
    cell.row = m_row;
    m_x = static_cast<float>(cell.box.right);
}

void TextLayout::placeCell(int index)
{
    ScoreCell &cell = *m_text.m_cells[static_cast<size_t>(index)];
    const auto &columnEnds = m_text.m_columnEnds;
    const int32_t L = m_text.m_textRect.left;
    const int32_t R = m_text.m_textRect.right;

    cell.glyphBox = cell.box;
    // A row begun in this layout starts at 0 (a layout that started later in
    // the text may still hold the previous layout's height there).
    if (m_rowFresh || valueAt(m_text.m_rowHeights, m_row) == 0) {
        slot(m_text.m_rowHeights, m_row) = cell.height;
        m_rowFresh = false;
    }

    const int preset = cell.columnSpacingPreset;
    if (preset == 1)
        noteAlignReach(m_column);
    const bool alignAbove = preset == 1 && valueAt(columnEnds, m_column) != 0;
    const bool fixedWidth = preset == 2 && cell.columnSpacingValue > 0;
    const int64_t fixed = int64_t{cell.columnSpacingValue} * 4; // millimetres to units

    if (cell.isLineEnd()) {
        placeLineEnd(cell, index, alignAbove, fixedWidth, fixed);
        return;
    }

    if (alignAbove) {
        // Centre the glyph in the slot of the same column in the row above;
        // over a distributed row, centre it on that row's glyph instead.
        if (m_x > static_cast<float>(R)) {
            startRow(cell, index);
            m_column = 1;
            noteAlignReach(m_column);
        }
        const int32_t F = valueAt(columnEnds, m_column - 1);
        const int32_t K = valueAt(columnEnds, m_column);
        const int64_t c = valueAt(m_text.m_columnStretched, m_column)
                              ? int64_t{valueAt(m_text.m_columnGlyphWidths, m_column)} - cell.width
                              : int64_t{K} - cell.width - F;
        cell.glyphBox.left = clampUnit(F + c / 2);
        cell.glyphBox.right = clampUnit(int64_t{cell.glyphBox.left} + cell.width);
        cell.box.left = F;
        cell.box.right = K;
        cell.column = m_column;
        cell.row = m_row;
        m_x = static_cast<float>(K);
        updateRowHeight(cell);
        ++m_column; // the column arrays stay: later rows may align on them too
    } else if (fixedWidth) {
        if (m_x > static_cast<float>(R)) {
            startRow(cell, index);
            m_column = 1;
            m_x = static_cast<float>(L);
        }
        placeFixed(cell, fixed);
        updateRowHeight(cell);
        recordColumn(m_column, cell.box.right, cell.width, 0);
        ++m_column;
    } else if (m_x + static_cast<float>(cell.width) > static_cast<float>(R)) {
        // Free flow, wrapping (the extra width does not count here): the cell
        // opens the next row; the first-cell rule is left as it was.
        startRow(cell, index);
        cell.box.left = L;
        m_x = static_cast<float>(int64_t{L} + cell.width) + cell.extraWidth;
        cell.box.right = truncUnit(m_x);
        cell.column = 1;
        cell.row = m_row;
        recordColumn(1, cell.box.right, cell.width, cell.stretched);
        cell.glyphBox = cell.box;
        m_column = 2;
    } else {
        updateRowHeight(cell);
        cell.box.left = ceilUnit(m_x);
        m_x = m_x + static_cast<float>(cell.width) + cell.extraWidth;
        cell.box.right = ceilUnit(m_x);
        cell.column = m_column;
        cell.row = m_row;
        recordColumn(m_column, cell.box.right, cell.width, cell.stretched);
        cell.glyphBox = cell.box;
        ++m_column;
    }
}

// A line end never wraps and adds to its row's height only when the row is
// otherwise empty; it ends the row and the next row starts at the left.
void TextLayout::placeLineEnd(ScoreCell &cell, int index, bool alignAbove, bool fixedWidth, int64_t fixed)
{
    const auto &columnEnds = m_text.m_columnEnds;
    if (alignAbove) {
        const int32_t F = valueAt(columnEnds, m_column - 1);
        cell.box.left = F;
        cell.box.right = valueAt(columnEnds, m_column);
        cell.glyphBox.left = clampUnit(F - (int64_t{valueAt(m_text.m_columnGlyphWidths, m_column)} - cell.width) / 2);
        cell.glyphBox.right = clampUnit(int64_t{cell.glyphBox.left} + cell.width);
    } else if (fixedWidth) {
        placeFixed(cell, fixed);
        recordColumn(m_column, cell.box.right, cell.width, 0);
    } else {
        cell.box.left = truncUnit(m_x);
        cell.box.right = truncUnit(static_cast<float>(cell.width) + cell.extraWidth + m_x);
        cell.glyphBox = cell.box;
    }
    cell.column = m_column;
    cell.row = m_row;
    finishRow(index + 1, index + 1);
    m_column = 1;
    ++m_row;
    m_rowFresh = true;
    m_x = static_cast<float>(m_text.m_textRect.left);
    m_first = true;
}

// Puts the finished row (cells up to rowEnd, exclusive; possibly none) on a
// page and moves down by the line spacing of cell `next`, the first of the
// following row. A row never spans pages, and a row that moves to a new page
// starts at its top without the spacing that would have preceded it.
void TextLayout::finishRow(int rowEnd, int next)
{
    const Box &rect = m_text.m_textRect;
    const int32_t height = valueAt(m_text.m_rowHeights, m_row);
    if (m_y + height > m_pageBottom) {
        m_y = rect.top + m_pageHeight * m_page;
        m_pageBottom = rect.bottom + m_pageHeight * m_page;
        ++m_page;
    }
    m_lastRowTop = m_y;
    m_lastRowHeight = height;
    const int32_t top = clampUnit(m_y);
    const int32_t bottom = clampUnit(m_y + height);
    auto &cells = m_text.m_cells;
    for (; m_unplaced < rowEnd; ++m_unplaced) {
        ScoreCell &cell = *cells[static_cast<size_t>(m_unplaced)];
        cell.page = m_page;
        cell.box.top = top;
        cell.box.bottom = bottom;
        cell.glyphBox.top = top;
        cell.glyphBox.bottom = bottom;
    }
    if (next < m_count) {
        const ScoreCell &first = *cells[static_cast<size_t>(next)];
        m_y += lineSpacing(first.lineSpacingPreset, first.lineSpacingValue, height, m_text.m_defaultLineSpacingPreset,
                           m_text.m_defaultLineSpacingValue);
    }
}

// Slots m_column - 1 and m_column are read by a cell aligned with the row
// above; the paragraph's checkpoint remembers the highest.
void TextLayout::noteAlignReach(int32_t column)
{
    int32_t &reach = m_text.m_checkpoints.back().alignReach;
    reach = std::max(reach, column);
}

void TextLayout::placeCaret()
{
    const int caret = m_text.m_caret;
    if (caret >= 0 && caret < m_text.cellCount()) {
        const Box &box = m_text.at(caret).box;
        m_text.m_caretPosition = QPoint(box.left, box.top);
    }
}

// --- ScoreText's layout entry points ---------------------------------------------------

void ScoreText::relayout() { TextLayout(*this).run(false); }

void ScoreText::relayoutWhole() { TextLayout(*this).run(true); }

void ScoreText::measureCell(ScoreCell &cell, const LogFont *font) const { TextLayout::measure(cell, font); }

int ScoreText::lineSpacing(int preset, int value, int rowHeight) const
{
    return TextLayout::lineSpacing(preset, value, rowHeight, m_defaultLineSpacingPreset, m_defaultLineSpacingValue);
}

int ScoreText::rowHeight(int row) const { return valueAt(m_rowHeights, row); }

std::pair<int, int> ScoreText::cellsInBand(int top, int bottom) const
{
    const int count = cellCount();
    const ChangedWindow &changes = m_layoutChanges;
    const bool laidOut = m_layoutBasis.valid && !changes.everything && m_layoutBasis.cellCount == count
                         && changes.unchangedFront >= count;
    if (!laidOut)
        return {0, count};
    // A cell's box spans its row: from its top at most the tallest row down.
    const auto begin = m_cells.begin();
    const auto first = std::partition_point(begin, m_cells.end(), [&](const std::unique_ptr<ScoreCell> &c) {
        return int64_t{c->box.top} + m_tallestRow <= top;
    });
    const auto end = std::partition_point(first, m_cells.end(),
                                          [&](const std::unique_ptr<ScoreCell> &c) { return c->box.top < bottom; });
    return {static_cast<int>(first - begin), static_cast<int>(end - begin)};
}

} // namespace melonta
