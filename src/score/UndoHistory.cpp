#include "score/UndoHistory.h"

#include "document/ScoreText.h"
#include "parts/PartList.h"
#include "score/CMelontaDoc.h"

namespace melonta {

UndoHistory::UndoHistory(CMelontaDoc &document, int depth)
    : m_document(document)
    , m_slots(static_cast<size_t>(depth < 3 ? 3 : depth))
{
}

int UndoHistory::wrap(int slot) const
{
    const int n = depth();
    return ((slot % n) + n) % n;
}

qsizetype UndoHistory::estimatedSize(const CMelontaDoc &document)
{
    qsizetype size = 236;
    const ScoreText &text = document.text();
    for (int i = 0; i < text.cellCount(); ++i) {
        const ScoreCell &cell = text.cell(i);
        size += 216 + cell.displayText.size() + cell.connectorText.size();
    }
    const PartList &parts = document.parts();
    if (parts.count() == 0) {
        size += 688;
    } else {
        size += 632 + 56;
        for (int i = 0; i < parts.count(); ++i)
            size += 400 + parts.at(i).text.size();
    }
    return size;
}

// The document's text remembers which cells changed since the snapshot it
// was last taken into or restored from, which is the current slot's: the
// new snapshot copies those and shares the rest with it.
void UndoHistory::writeSlot(int slot, int previous)
{
    const std::optional<DocumentSnapshot> &base = m_slots[static_cast<size_t>(previous)];
    DocumentSnapshot snapshot = m_document.takeSnapshot(base ? &*base : nullptr);
    m_slots[static_cast<size_t>(slot)] = std::move(snapshot);
}

bool UndoHistory::restore(int slot)
{
    const std::optional<DocumentSnapshot> &snapshot = m_slots[static_cast<size_t>(slot)];
    if (!snapshot)
        return false;
    try {
        m_document.restoreSnapshot(*snapshot);
    } catch (const ArchiveError &) {
        return false;
    }
    return true;
}

void UndoHistory::initialSnapshot() { writeSlot(m_current, m_current); }

void UndoHistory::recordStep()
{
    m_document.setModified(true);
    const int previous = m_current;
    m_current = wrap(m_current + 1);
    m_redoEnd = wrap(m_current + 1);
    if (m_redoEnd == m_oldest)
        m_oldest = wrap(m_oldest + 1);
    writeSlot(m_current, previous);
}

bool UndoHistory::undo()
{
    if (!canUndo())
        return false;
    const int target = wrap(m_current - 1);
    if (!restore(target))
        return false;
    m_current = target;
    return true;
}

bool UndoHistory::redo()
{
    if (!canRedo())
        return false;
    const int target = wrap(m_current + 1);
    if (!restore(target))
        return false;
    m_current = target;
    return true;
}

qsizetype UndoHistory::memoryUsage() const
{
    std::unordered_set<const void *> counted;
    qsizetype total = 0;
    for (const std::optional<DocumentSnapshot> &slot : m_slots)
        if (slot)
            total += slot->memoryUsage(counted);
    return total;
}

} // namespace melonta
