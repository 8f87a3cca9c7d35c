/*
 * EditCommands carries out the Edit menu's operations on a ScoreEditor's text and part list and
 * reports each change back through finishEdit or the editor's repaintNeeded and edited signals.
 * Clipboard bytes come in and go out as plain QByteArray and ClipboardOffer values. Cells hold raw
 * pointers to attached parts, so the operations that delete or rebuild parts end with
 * renameAttachedParts and a map from old to new addresses. The paste counter is reset by copy and
 * raised by each accepted block paste, and it spaces out repeated part-only pastes.
 */
#include "view/editing/EditCommands.h"

#include "document/ScoreText.h"
#include "document/UserMessages.h"
#include "parts/NoteAnchoring.h"
#include "parts/PartList.h"
#include "score/CMelontaDoc.h"
#include "view/editing/ElementClipboard.h"
#include "view/editing/ScoreEditor.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <vector>

namespace melonta {

namespace {

// Cells keep plain pointers to the parts attached to them: after parts were
// deleted or rebuilt, each pointer is replaced by its new part or dropped.
void renameAttachedParts(ScoreText &text, const std::unordered_map<const ScorePart *, ScorePart *> &renamed)
{
    // Pointers missing from the map stay as they are. Those mapped to nullptr are then erased, so
    // a deleted part leaves no entry in any cell.
    for (int i = 0; i < text.cellCount(); ++i) {
        std::vector<ScorePart *> &attached = text.cell(i).attachedParts;
        for (ScorePart *&part : attached) {
            const auto found = renamed.find(part);
            if (found != renamed.end())
                part = found->second;
        }
        std::erase(attached, nullptr);
    }
}

} // namespace

EditCommands::EditCommands(ScoreEditor &editor)
    : m_editor(editor)
{
}

bool EditCommands::canCopy() const
{
    return m_editor.document().parts().selectedCount() > 0 || m_editor.text().selectionLength() > 0;
}

bool EditCommands::hasCurrentPart() const { return m_editor.document().parts().current() != nullptr; }

bool EditCommands::caretParagraphIsDistributed() const { return m_editor.text().caretParagraphIsDistributed(); }

// --- clipboard ---------------------------------------------------------------------

QByteArray EditCommands::copy()
{
    // Resetting here makes the first paste after a copy offset its parts by 5 units, not more.
    m_pasteCounter = 0;
    return ElementClipboard::write(m_editor.text(), m_editor.document().parts());
}

QByteArray EditCommands::cut()
{
    // The block is taken before deletion, because deleting empties the selection it is written
    // from.
    QByteArray block = copy();
    deleteSelection();
    return block;
}

void EditCommands::deleteSelection()
{
    PartList &parts = m_editor.document().parts();
    if (parts.selectedCount() > 0) {
        // Deleted parts map to nullptr so that renameAttachedParts drops them from every cell. The
        // map is filled before deleteSelected, while the selection still lists them.
        std::unordered_map<const ScorePart *, ScorePart *> gone;
        for (ScorePart *part : parts.selection())
            gone[part] = nullptr;
        parts.deleteSelected();
        renameAttachedParts(m_editor.text(), gone);
    }
    ScoreText &text = m_editor.text();
    // The text side runs whether or not parts were deleted, and finishEdit is called once for
    // both.
    text.deleteSelection();
    text.relayout();
    m_editor.finishEdit(text.pageCount(), true);
}

bool EditCommands::paste(const ClipboardOffer &offer)
{
    // A block wins over text; with neither, nothing changes and false comes back.
    if (offer.elementBlock)
        return pasteBlock(*offer.elementBlock);
    if (!offer.text)
        return false;
    ScoreText &text = m_editor.text();
    text.insertPlainText(normalisePastedText(*offer.text));
    m_editor.finishEdit(text.pageCount(), true);
    return true;
}

bool EditCommands::pasteBlock(const QByteArray &bytes)
{
    // Everything is checked before the document changes, so a refused block
    // leaves it exactly as it was.
    const std::optional<ElementBlock> block = ElementClipboard::read(bytes);
    if (!block) {
        UserMessages::show(ElementClipboard::refusalMessage());
        return false;
    }
    // Counted only after the block is accepted, so a refused paste does not push the next one
    // further.
    ++m_pasteCounter;
    ScoreText &text = m_editor.text();
    PartList &parts = m_editor.document().parts();
    // Cells go in and are laid out first, so that the parts can be anchored to their positions
    // below.
    text.insertFlatRecords(block->cellRecords, block->cellCount);
    text.relayout();
    // New parts are appended, so the pasted ones are at indices first to first + added - 1.
    const int first = parts.count();
    const int added = parts.addFlat(block->partRecords, block->partCount);
    if (block->cellCount == 0) {
        // Parts alone would land on the copied ones: each paste moves them
        // a little further.
        const int offset = 5 * m_pasteCounter;
        // Example: the second paste since the last copy shifts each pasted part 10 units right and
        // 10 down.
        for (int i = first; i < first + added; ++i) {
            Box &r = parts.at(i).rect;
            r = {r.left + offset, r.top + offset, r.right + offset, r.bottom + offset};
        }
    }
    NoteAnchoring::attachToCells(parts, text, true);
    m_editor.finishEdit(text.pageCount(), true);
    return true;
}

QString EditCommands::normalisePastedText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // A \r followed by \n gives one line end, and the \n is skipped. Example: "a\r\nb\tc"
        // becomes a, line end, b, space, c.
        if (c == u'\r') {
            out.append(QChar(GlyphCode::LineEnd));
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else if (c == u'\n') {
            out.append(QChar(GlyphCode::LineEnd));
        } else if (c == u'\t') {
            out.append(QChar(GlyphCode::Space));
        } else if (c >= 0x20 && c != 0x7F) {
            out.append(QChar(c));
        }
    }
    return out;
}

// --- selection -----------------------------------------------------------------------

void EditCommands::selectAllCells()
{
    // Parts are deselected so that only cells end up selected.
    m_editor.document().parts().clearSelection();
    m_editor.text().selectAll();
    emit m_editor.repaintNeeded();
}

void EditCommands::selectAllParts()
{
    ScoreText &text = m_editor.text();
    // Setting the anchor to the caret empties the text selection without moving the caret.
    text.setCaretAndAnchor(text.caret(), text.caret());
    m_editor.document().parts().selectInRect(std::nullopt);
    emit m_editor.repaintNeeded();
}

void EditCommands::selectAll()
{
    m_editor.document().parts().selectInRect(std::nullopt);
    m_editor.text().selectAll();
    emit m_editor.repaintNeeded();
}

// --- paragraphs ------------------------------------------------------------------------

void EditCommands::alignParagraphs(bool distributed)
{
    ScoreText &text = m_editor.text();
    text.setLineEndsOfSelection(distributed);
    // A single finishEdit with the page count after the change makes this one step.
    m_editor.finishEdit(text.pageCount(), true);
}

void EditCommands::applyLineSpacingToAll(int preset, int value)
{
    ScoreText &text = m_editor.text();
    text.setLineSpacingOfAll(preset, value);
    m_editor.finishEdit(text.pageCount(), true);
}

// --- parts -----------------------------------------------------------------------------------

void EditCommands::moveToLayer(bool front)
{
    PartList &parts = m_editor.document().parts();
    int chosen = -1;
    // Only the first selected part in list order moves, and every other part loses its selection
    // below.
    for (int i = 0; i < parts.count() && chosen < 0; ++i)
        if (parts.at(i).isSelected())
            chosen = i;
    parts.clearSelection();
    if (chosen < 0)
        return;

    // The list is rebuilt in the new drawing order; the cells' lists of
    // attached parts then name the same parts at their new places.
    std::vector<int> order;
    // Example with parts 0, 1, 2 and chosen 1: front gives the order 0, 2, 1, and back gives 1, 0,
    // 2.
    if (!front)
        order.push_back(chosen);
    for (int i = 0; i < parts.count(); ++i)
        if (i != chosen)
            order.push_back(i);
    if (front)
        order.push_back(chosen);
    PartList rebuilt;
    std::unordered_map<const ScorePart *, ScorePart *> moved;
    ScorePart *layered = nullptr;
    for (int i : order) {
        // Each copy is recorded under its old address, so renameAttachedParts can point the cells
        // at the copies.
        ScorePart &copy = rebuilt.add(parts.at(i));
        moved[&parts.at(i)] = &copy;
        if (i == chosen)
            layered = &copy;
    }
    rebuilt.clearSelection();
    // Exactly one of FrontLayer and BackLayer ends up set, matching the direction of the move.
    layered->setBit(PartStyle::FrontLayer, front);
    layered->setBit(PartStyle::BackLayer, !front);
    rebuilt.select(*layered);
    rebuilt.setCurrent(layered);
    // After this assignment the old addresses serve only as lookup keys in moved, which is why the
    // cells are renamed right away.
    parts = std::move(rebuilt);
    renameAttachedParts(m_editor.text(), moved);

    // Layer order is not an undo step, but it is a change to save.
    m_editor.document().setModified(true);
    emit m_editor.repaintNeeded();
    emit m_editor.edited();
}

void EditCommands::toggleLock()
{
    ScorePart *part = m_editor.document().parts().current();
    if (!part)
        return;
    // Like the layer order, this skips finishEdit and marks the document modified directly.
    part->setBit(PartStyle::Locked, !part->has(PartStyle::Locked));
    m_editor.document().setModified(true);
    emit m_editor.edited();
}

} // namespace melonta
