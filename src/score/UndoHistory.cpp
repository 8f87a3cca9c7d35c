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

void UndoHistory::writeSlot(int slot)
{
    QByteArray &bytes = m_slots[static_cast<size_t>(slot)];
    ArchiveWriter archive(ArchiveOwner::NoDocument);
    // Sized from the estimate up front so writing rarely reallocates.
    bytes.clear();
    archive.reserve(estimatedSize(m_document));
    m_document.writeRecord(archive);
    bytes = archive.takeData();
}

bool UndoHistory::restore(int slot)
{
    try {
        m_document.readRecord(m_slots[static_cast<size_t>(slot)], ArchiveOwner::NoDocument);
    } catch (const ArchiveError &) {
        return false;
    }
    return true;
}

void UndoHistory::initialSnapshot() { writeSlot(m_current); }

void UndoHistory::recordStep()
{
    m_document.setModified(true);
    m_current = wrap(m_current + 1);
    m_redoEnd = wrap(m_current + 1);
    if (m_redoEnd == m_oldest)
        m_oldest = wrap(m_oldest + 1);
    writeSlot(m_current);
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
    qsizetype total = 0;
    for (const QByteArray &slot : m_slots)
        total += slot.capacity();
    return total;
}

} // namespace melonta
