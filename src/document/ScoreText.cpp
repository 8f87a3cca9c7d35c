#include "document/ScoreText.h"

#include "document/TextServices.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

// Editing operations of the notation text: inserting, deleting, caret
// movement, hit testing and attribute changes. Every operation keeps the
// invariants: at least one cell, the last one a line end, the caret within
// 0 .. count - 1, keys unique.

namespace melonta {

namespace {

QString displayTextFor(uint16_t glyph)
{
    return glyph == GlyphCode::NarrowSeparator ? QStringLiteral(" ") : QString(QChar(glyph));
}

} // namespace

ScoreText::ScoreText()
{
    appendLineEnd();
    relayout();
}

ScoreText::~ScoreText() = default;

// --- whole-text operations ----------------------------------------------------

void ScoreText::appendLineEnd()
{
    auto cell = std::make_unique<ScoreCell>(ScoreCell::makeDefault());
    cell->codeWord = GlyphCode::LineEnd;
    cell->displayText = displayTextFor(GlyphCode::LineEnd);
    cell->box.left = m_textRect.left;
    cell->box.top = m_textRect.top;
    cell->key = takeKey();
    measureCell(*cell);
    noteInserted(cellCount());
    m_cells.push_back(std::move(cell));
    ++m_caret;
    ++m_anchor;
}

int32_t ScoreText::takeKey()
{
    const int32_t key = m_nextKey;
    if (m_nextKey < std::numeric_limits<int32_t>::max()) // only a damaged snapshot gets near the end
        ++m_nextKey;
    return key;
}

void ScoreText::clearAttachedParts(int index)
{
    ScoreCell &c = *m_cells[static_cast<size_t>(index)];
    c.attachedFlag = 0;
    c.attachedParts.clear();
}

void ScoreText::attachPart(int index, ScorePart *part)
{
    ScoreCell &c = *m_cells[static_cast<size_t>(index)];
    c.attachedFlag = 1;
    c.attachedParts.push_back(part);
}

bool ScoreText::clearAttachedMarks()
{
    bool any = false;
    for (auto &cell : m_cells) {
        if (cell->attachedFlag == 1)
            any = true;
        cell->attachedFlag = 0;
    }
    return any;
}

void ScoreText::setLineSpacingOfAll(int preset, int value)
{
    noteChanged(0, cellCount() - 1);
    for (auto &cell : m_cells) {
        if (preset >= 0)
            cell->lineSpacingPreset = preset;
        if (value >= 0)
            cell->lineSpacingValue = value;
    }
    relayout();
}

ScoreCell *ScoreText::findCellByKey(int key)
{
    if (key == 0)
        return nullptr;
    for (int i = 0; i < cellCount(); ++i) {
        if (at(i).key == key)
            return &cell(i);
    }
    return nullptr;
}

void ScoreText::setDefaultLineSpacing(int preset, int value)
{
    m_defaultLineSpacingPreset = preset;
    m_defaultLineSpacingValue = value;
}

// --- typing and inserting ----------------------------------------------------

int ScoreText::typeCode(uint32_t codeWord, const LogFont *font, uint32_t colour, SmartInput smart)
{
    if (glyphOf(codeWord) == GlyphCode::Backspace)
        return m_pageCount;
    if (m_caret != m_anchor)
        deleteSelection();
    else if (codeWord == GlyphCode::LineEnd && at(m_caret).glyph() == GlyphCode::DistributedLineEnd)
        codeWord = GlyphCode::DistributedLineEnd; // a paragraph split off a distributed one stays distributed
    insertCode(codeWord, font, colour);
    relayout();
    smartRegroup(smart, false);
    return m_pageCount;
}

void ScoreText::insertCode(uint32_t codeWord, const LogFont *font, uint32_t colour)
{
    const uint16_t glyph = glyphOf(codeWord);
    // An attached code joins the cell before the caret. At the very start of
    // the text there is no such cell, so it becomes an ordinary cell there.
    if (m_caret > 0 && TextServices::glyphs().isAttached(glyph)) {
        cell(m_caret - 1).displayText.append(QChar(glyph));
        return;
    }
    insertCellAtCaret(makeInsertedCell(codeWord, font, colour));
}

std::unique_ptr<ScoreCell> ScoreText::makeInsertedCell(uint32_t codeWord, const LogFont *font, uint32_t colour) const
{
    auto cell = std::make_unique<ScoreCell>(*m_cells[static_cast<size_t>(m_caret)]);
    // The copy starts without the caret cell's page parts: nothing is
    // attached to a cell that did not exist a moment ago.
    cell->attachedParts.clear();
    cell->attachedFlag = 0;
    cell->codeWord = codeWord;
    cell->textUnderlines = 0;
    cell->displayText = displayTextFor(glyphOf(codeWord));
    cell->colour = colour;
    if (font)
        cell->font = *font;
    measureCell(*cell);
    return cell;
}

void ScoreText::insertCellAtCaret(std::unique_ptr<ScoreCell> cell)
{
    cell->key = takeKey();
    noteInserted(m_caret);
    m_cells.insert(m_cells.begin() + m_caret, std::move(cell));
    m_selectionScratch.clear();
    ++m_caret;
    m_anchor = m_caret;
}

void ScoreText::insertPlainText(const QString &text)
{
    if (m_caret != m_anchor) {
        deleteSelection();
        relayout();
    }
    const LogFont textFont = TextServices::settings().currentTextFont();
    for (QChar c : text) {
        const uint16_t code = c.unicode();
        if (m_caret > 0 && TextServices::glyphs().isAttached(code)) {
            cell(m_caret - 1).displayText.append(c);
            continue;
        }
        auto cell = std::make_unique<ScoreCell>(ScoreCell::makeDefault());
        cell->codeWord = code;
        cell->displayText = displayTextFor(code);
        cell->font = textFont;
        cell->colour = 0;
        measureCell(*cell);
        insertCellAtCaret(std::move(cell));
    }
    relayout();
}

// --- deleting ------------------------------------------------------------------

void ScoreText::removeCells(int first, int end)
{
    m_selectionScratch.clear();
    noteRemoved(first, end);
    m_cells.erase(m_cells.begin() + first, m_cells.begin() + end);
}

void ScoreText::deleteBeforeCaret()
{
    if (m_caret <= 0) {
        TextServices::beeper().beep();
        return;
    }
    removeCells(m_caret - 1, m_caret);
    --m_caret;
    m_anchor = m_caret;
}

void ScoreText::deleteAtCaret()
{
    if (m_caret >= cellCount() - 1) {
        TextServices::beeper().beep(); // the final line end stays
        return;
    }
    removeCells(m_caret, m_caret + 1);
    m_anchor = m_caret;
}

void ScoreText::deleteSelection()
{
    if (m_caret == m_anchor)
        return;
    const int first = std::min(m_caret, m_anchor);
    const int end = std::max(m_caret, m_anchor);
    removeCells(first, end);
    m_caret = m_anchor = first;
}

int ScoreText::keyDelete(int keyCode)
{
    if (m_caret != m_anchor)
        deleteSelection();
    else if (keyCode == GlyphCode::Backspace)
        deleteBeforeCaret();
    else if (keyCode == GlyphCode::Dot) // the Delete key's virtual-key code
        deleteAtCaret();
    relayout();
    return m_pageCount;
}

// --- caret, selection, hit testing -------------------------------------------

bool ScoreText::moveCaret(CaretDirection direction, bool collapse)
{
    const int old = m_caret;
    const int last = cellCount() - 1;
    const int x = at(m_caret).box.left;
    const int y = at(m_caret).box.top;

    switch (direction) {
    case CaretDirection::Left:
        if (m_caret == 0)
            TextServices::beeper().beep();
        else
            --m_caret;
        break;
    case CaretDirection::Right:
        if (m_caret >= last)
            TextServices::beeper().beep();
        else
            ++m_caret;
        break;
    case CaretDirection::Down: {
        int found = -1;
        for (int i = m_caret; i <= last; ++i) {
            const ScoreCell &c = at(i);
            if (c.box.top <= y)
                continue;
            // A cell that is not a line end always has a cell after it.
            if (c.isLineEnd() || (c.box.left <= x && x < at(i + 1).box.left)) {
                found = i;
                break;
            }
        }
        if (found < 0)
            TextServices::beeper().beep();
        else
            m_caret = found;
        break;
    }
    case CaretDirection::Up:
        for (int i = m_caret; i >= 0; --i) {
            const ScoreCell &c = at(i);
            if (c.box.top >= y)
                continue;
            if (c.isLineEnd() && c.box.left <= x) {
                m_caret = i;
                break;
            }
            if (i > 0 && x < c.box.left && x >= at(i - 1).box.left) {
                m_caret = i - 1;
                break;
            }
        }
        break;
    }

    m_caretPosition = QPoint(at(m_caret).box.left, at(m_caret).box.top);
    if (collapse)
        m_anchor = m_caret;
    return m_caret != old;
}

bool ScoreText::moveCaretToRowEdge(bool end, bool collapse)
{
    const int old = m_caret;
    const int row = at(m_caret).row;
    const int last = cellCount() - 1;
    if (end) {
        while (m_caret < last && !at(m_caret).isLineEnd() && at(m_caret + 1).row == row)
            ++m_caret;
    } else {
        while (m_caret > 0 && at(m_caret - 1).row == row && !at(m_caret - 1).isLineEnd())
            --m_caret;
    }
    m_caretPosition = QPoint(at(m_caret).box.left, at(m_caret).box.top);
    if (collapse)
        m_anchor = m_caret;
    return m_caret != old;
}

bool ScoreText::hitTest(int x, int y, bool click)
{
    const int old = m_caret;
    if (m_armed != 0) {
        for (int i = cellCount() - 1; i >= 0; --i) {
            const ScoreCell &c = at(i);
            if (!c.box.containsY(y))
                continue;
            // Within the row's band the caret goes before the row's first
            // cell unless a cell is hit horizontally.
            m_caret = i;
            if (c.box.left <= x && x < c.box.right) {
                m_armed = 1;
                if (x < c.box.left + (c.box.right - c.box.left) / 2 || c.isLineEnd())
                    m_caret = i;
                else
                    m_caret = i + 1;
                break;
            }
        }
    }
    if (click) {
        m_armed = 1;
        m_anchor = m_caret;
        m_dragRange = {0, 0};
    } else if (m_armed != 0) {
        m_dragRange = {std::min(old, m_caret), std::max(old, m_caret)};
    }
    m_caretPosition = QPoint(at(m_caret).box.left, at(m_caret).box.top);
    return m_caret != old;
}

void ScoreText::selectAll()
{
    m_anchor = 0;
    m_caret = cellCount() - 1;
    m_caretPosition = QPoint(at(m_caret).box.left, at(m_caret).box.top);
}

int ScoreText::selectionLength() const { return std::abs(m_caret - m_anchor); }

SelectionBounds ScoreText::selectionBounds() const
{
    const int first = std::min(m_caret, m_anchor);
    const int end = std::max(m_caret, m_anchor);
    const ScoreCell &a = cell(first);
    const ScoreCell &b = cell(end > first ? end - 1 : first);
    return {a.glyphBox.left, a.glyphBox.top, b.glyphBox.right, b.glyphBox.bottom, end - first};
}

const std::vector<ScoreCell *> &ScoreText::selectedCells()
{
    m_selectionScratch.clear();
    const int first = std::min(m_caret, m_anchor);
    const int last = std::min(std::max(m_caret, m_anchor), cellCount() - 1);
    // Handed out for changing (the paragraph sheet writes through them).
    noteChanged(first, last);
    for (int i = first; i <= last; ++i)
        m_selectionScratch.push_back(m_cells[static_cast<size_t>(i)].get());
    return m_selectionScratch;
}

int ScoreText::caretRowHeight() const { return rowHeight(cell(m_caret).row); }

CaretStatus ScoreText::caretStatus() const
{
    const ScoreCell &c = cell(m_caret);
    return {c.column, c.row, m_pageCount, c.page};
}

bool ScoreText::currentFormat(LogFont *font, uint32_t *colour) const
{
    if (m_caret < 0 || m_caret >= cellCount())
        return false;
    const ScoreCell *source = &cell(m_caret);
    if (m_caret > 0 && !cell(m_caret - 1).isLineEnd())
        source = &cell(m_caret - 1);
    if (font)
        *font = source->font;
    if (colour)
        *colour = source->colour;
    return true;
}

void ScoreText::setCaretAndAnchor(int caret, int anchor)
{
    const int last = cellCount() - 1;
    m_caret = std::clamp(caret, 0, last);
    m_anchor = std::clamp(anchor, 0, last);
    m_caretPosition = QPoint(at(m_caret).box.left, at(m_caret).box.top);
}

// --- attributes ----------------------------------------------------------------

bool ScoreText::applyFormatToSelection(const LogFont &argument, uint32_t colour, uint32_t flags, int mode)
{
    bool applied = false;
    const int first = std::min(m_caret, m_anchor);
    const int end = std::max(m_caret, m_anchor);
    for (int i = first; i < end; ++i) {
        ScoreCell &c = cell(i);
        if (flags & FormatFlag::Height) {
            c.font.height = argument.height;
            applied = true;
        }
        if (flags & FormatFlag::Colour) {
            c.colour = colour;
            applied = true;
        }
        if (flags & FormatFlag::Weight) {
            c.font.weight = argument.weight;
            applied = true;
        }
        if (flags & FormatFlag::Italic) {
            c.font.italic = argument.italic;
            applied = true;
        }
        if (c.isNotation()) {
            if (flags & FormatFlag::InputMode) {
                const int key = inputKeyOf(c.codeWord);
                // A map without an entry for the key leaves the note as it
                // is rather than turning it into glyph 0.
                const uint16_t glyph = key > 32 ? glyphOf(TextServices::keyboardMaps().entry(mode, key)) : 0;
                if (glyph != 0) {
                    c.codeWord = (c.codeWord & 0xFFFF0000u) | glyph;
                    c.displayText = displayTextFor(glyph);
                    applied = true;
                }
            }
            if (flags & FormatFlag::NotationFace) {
                c.font.face = argument.face;
                applied = true;
            }
        } else {
            if (flags & FormatFlag::TextFace) {
                c.font.face = argument.face;
                applied = true;
            }
            if (flags & FormatFlag::InputMode) {
                c.textUnderlines = mode;
                applied = true;
            }
        }
        measureCell(c);
    }
    relayout();
    return applied;
}

void ScoreText::setLineEndsOfSelection(bool distributed)
{
    const uint16_t code = distributed ? GlyphCode::DistributedLineEnd : GlyphCode::LineEnd;
    const int first = std::min(m_caret, m_anchor);
    const int end = std::max(m_caret, m_anchor);
    for (int i = first; i < cellCount(); ++i) {
        if (!at(i).isLineEnd())
            continue;
        ScoreCell &c = cell(i);
        c.codeWord = code;
        c.displayText = displayTextFor(code);
        c.textUnderlines = 0;
        measureCell(c);
        if (i >= end)
            break;
    }
    relayout();
}

bool ScoreText::caretParagraphIsDistributed() const
{
    for (int i = std::max(m_caret, 0); i < cellCount(); ++i) {
        const uint16_t glyph = at(i).glyph();
        if (glyph == GlyphCode::DistributedLineEnd)
            return true;
        if (glyph == GlyphCode::LineEnd)
            return false;
    }
    return false;
}

} // namespace melonta
