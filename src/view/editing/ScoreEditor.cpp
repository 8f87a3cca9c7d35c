#include "view/editing/ScoreEditor.h"

#include "document/LogFont.h"
#include "document/TextServices.h"
#include "input/InputState.h"
#include "input/KeyTranslation.h"
#include "parts/NoteAnchoring.h"
#include "parts/PartList.h"
#include "score/CMelontaDoc.h"
#include "score/UndoHistory.h"

#include <cmath>

namespace melonta {

ScoreEditor::ScoreEditor(CMelontaDoc &document, InputState &input, QObject *parent)
    : QObject(parent)
    , m_document(document)
    , m_input(input)
{
    m_playHighlights.fill(-1);
}

ScoreText &ScoreEditor::text() const { return m_document.text(); }

bool ScoreEditor::start()
{
    m_document.setPageCount(text().pageCount());
    if (m_started)
        return false;
    m_started = true;
    NoteAnchoring::attachToCells(m_document.parts(), text(), false);
    m_document.undoHistory().initialSnapshot();
    return true;
}

// --- the ending of every edit ---------------------------------------------------------

namespace {

// The cells as following parts asks for them: by key, through the text's key
// index, so an edit's ending neither walks the whole text nor marks its cells
// changed (which would make the next layout and undo step start over).
// Indices are those of the cells found so far. Serves following only.
class KeyedCells final : public AnchorCells {
public:
    explicit KeyedCells(const ScoreText &text)
        : m_text(text)
    {
    }
    int count() const override { return static_cast<int>(m_found.size()); }
    int32_t key(int index) const override { return m_found[static_cast<size_t>(index)]->key; }
    Box hitRect(int index) const override { return m_found[static_cast<size_t>(index)]->box; }
    Box positionRect(int index) const override { return m_found[static_cast<size_t>(index)]->box; }
    int findByKey(int32_t key) const override
    {
        const ScoreCell *cell = m_text.cellWithKey(key);
        if (!cell)
            return -1;
        m_found.push_back(cell);
        return static_cast<int>(m_found.size()) - 1;
    }
    void clearAttachments() override { }
    void attach(int, ScorePart *) override { }

private:
    const ScoreText &m_text;
    mutable std::vector<const ScoreCell *> m_found;
};

} // namespace

void ScoreEditor::checkPageCount(int textPageCount)
{
    if (textPageCount != m_document.pageCount()) {
        m_document.setPageCount(textPageCount);
        emit pageCountChanged();
    }
}

void ScoreEditor::finishEdit(int textPageCount, bool recordStep)
{
    if (m_document.parts().count() > 0)
        NoteAnchoring::followCells(m_document.parts(), KeyedCells(text()));
    checkPageCount(textPageCount);
    emit caretMoved();
    emit repaintNeeded();
    // The snapshot is taken last, so it holds the parts where they followed
    // their cells and the page count the view now shows.
    if (recordStep)
        m_document.undoHistory().recordStep();
    emit edited();
}

// --- typing -------------------------------------------------------------------------------

void ScoreEditor::typeCharacter(uint32_t codeWord)
{
    if (codeWord == 0 || codeWord == GlyphCode::Backspace || codeWord == 27)
        return;
    // Enter belongs to the current part, if there is one.
    if (codeWord == GlyphCode::LineEnd && m_document.parts().current())
        return;
    if (codeWord == GlyphCode::Tab) {
        // In plain text the connector code would show as a stray character
        // of the text face: a tab is a space there. Notes repeat the "_"
        // entry of the mode the previous note was typed in.
        codeWord = m_input.normalTextPressed() ? uint32_t(GlyphCode::Space)
                                               : tabRuleCodeWord(text(), TextServices::keyboardMaps());
    }
    // A key without a glyph in the keyboard map gives nothing.
    if (glyphOf(codeWord) == 0)
        return;
    m_document.parts().clearSelection();
    const SmartInput smart = m_input.smartInput() ? SmartInput::On : SmartInput::Off;
    const int pages = text().typeCode(codeWord, m_input.currentFormat(), m_input.currentColour(), smart);
    finishEdit(pages, true);
}

void ScoreEditor::typeKey(uint32_t character, bool shiftHeld)
{
    typeCharacter(translateTypedCharacter(m_input, TextServices::keyboardMaps(), character, shiftHeld));
}

void ScoreEditor::deleteKey(int keyCode)
{
    const int pages = text().keyDelete(keyCode);
    finishEdit(pages, true); // a step even when nothing was deleted
}

void ScoreEditor::regroupKey()
{
    ScoreText &t = text();
    t.smartRegroup(m_input.smartInput() ? SmartInput::On : SmartInput::Off, true);
    finishEdit(t.pageCount(), true);
}

// --- caret and selection -----------------------------------------------------------------

void ScoreEditor::moveCaret(CaretDirection direction, bool extend)
{
    text().moveCaret(direction, !extend);
    emit caretMoved();
    takeFormatFromCaret();
    emit repaintNeeded(); // the selection highlight follows the caret
}

void ScoreEditor::moveCaretToEdge(CaretEdge edge, bool extend)
{
    ScoreText &t = text();
    switch (edge) {
    case CaretEdge::RowStart:
        t.moveCaretToRowEdge(false, !extend);
        break;
    case CaretEdge::RowEnd:
        t.moveCaretToRowEdge(true, !extend);
        break;
    case CaretEdge::TextStart:
        t.setCaretAndAnchor(0, extend ? t.anchor() : 0);
        break;
    case CaretEdge::TextEnd: {
        const int last = t.cellCount() - 1;
        t.setCaretAndAnchor(last, extend ? t.anchor() : last);
        break;
    }
    }
    emit caretMoved();
    takeFormatFromCaret();
    emit repaintNeeded();
}

void ScoreEditor::pointAt(const QPointF &documentPoint, bool press)
{
    const int x = static_cast<int>(std::floor(documentPoint.x()));
    const int y = static_cast<int>(std::floor(documentPoint.y()));
    const bool moved = text().hitTest(x, y, press);
    if (press) {
        emit caretMoved();
        if (moved)
            takeFormatFromCaret();
        emit repaintNeeded();
    } else if (moved) {
        // The highlight is drawn from the selection, so repainting keeps it
        // covering exactly the selected cells.
        emit caretMoved();
        emit repaintNeeded();
    }
}

void ScoreEditor::takeFormatFromCaret()
{
    LogFont font;
    uint32_t colour = 0;
    if (text().currentFormat(&font, &colour))
        m_input.syncFormat(font, colour);
}

// --- formats ------------------------------------------------------------------------------

int ScoreEditor::applyFormat(const LogFont &argument, uint32_t flags, int mode)
{
    ScoreText &t = text();
    const bool changed = t.applyFormatToSelection(argument, m_input.currentColour(), flags, mode);
    finishEdit(t.pageCount(), changed);
    return changed ? 1 : 0;
}

int ScoreEditor::applyDurationToSelection(int durationIndex)
{
    const LogFont unused;
    return applyFormat(unused, FormatFlag::InputMode, durationIndex);
}

// --- page ----------------------------------------------------------------------------------

void ScoreEditor::setMargins(const Box &margins, bool released)
{
    m_document.setPageGeometry(m_document.pageWidth(), m_document.pageHeight(), margins);
    if (!released) {
        emit repaintNeeded();
        return;
    }
    ScoreText &t = text();
    t.relayout();
    finishEdit(t.pageCount(), true);
}

// --- history -------------------------------------------------------------------------------

void ScoreEditor::undo()
{
    if (m_document.undoHistory().undo())
        showRestoredStep();
}

void ScoreEditor::redo()
{
    if (m_document.undoHistory().redo())
        showRestoredStep();
}

void ScoreEditor::showRestoredStep()
{
    emit caretHidden();
    checkPageCount(text().pageCount());
    emit repaintNeeded();
    emit edited();
}

// --- highlights ----------------------------------------------------------------------------

void ScoreEditor::setPlayHighlight(int slot, int cellIndex)
{
    if (slot < 0 || slot >= kHighlightSlots)
        return;
    m_playHighlights[static_cast<size_t>(slot)] = cellIndex;
    emit repaintNeeded();
}

int ScoreEditor::playHighlight(int slot) const
{
    if (slot < 0 || slot >= kHighlightSlots)
        return -1;
    return m_playHighlights[static_cast<size_t>(slot)];
}

} // namespace melonta
