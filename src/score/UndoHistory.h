#pragma once
// Undo and redo by whole-document snapshots: after every edit the document
// is kept in the next slot of a 25-slot ring, and undoing reads an older
// slot back over the document. Simpler and more robust than reversing each
// kind of edit. Each slot holds what the document record written without a
// document carries; consecutive slots share the cells and record fields an
// edit left alone, so a step after typing one note costs a few kilobytes.

#include "score/DocumentSnapshot.h"

#include <optional>
#include <vector>

namespace melonta {

class CMelontaDoc;

class UndoHistory {
public:
    static constexpr int kDepth = 25;

    explicit UndoHistory(CMelontaDoc &document, int depth = kDepth);
    UndoHistory(const UndoHistory &) = delete;
    UndoHistory &operator=(const UndoHistory &) = delete;

    // Writes the document as it is into the current slot; the view calls it
    // once when it first shows the document.
    void initialSnapshot();
    // After an edit: marks the document modified and writes it into the next
    // slot, giving up the oldest state when the ring is full and dropping
    // everything that could have been redone.
    void recordStep();

    bool canUndo() const { return m_current != m_oldest; }
    bool canRedo() const { return wrap(m_current + 1) != m_redoEnd; }
    // Read the neighbouring snapshot over the document. Return false (and
    // change nothing) when there is none or it cannot be read.
    bool undo();
    bool redo();

    // Bytes the document record of a snapshot is expected to take.
    static qsizetype estimatedSize(const CMelontaDoc &document);

    int depth() const { return static_cast<int>(m_slots.size()); }
    int current() const { return m_current; }
    int oldest() const { return m_oldest; }
    int redoEnd() const { return m_redoEnd; }
    // Bytes held by all slots, what they share counted once.
    qsizetype memoryUsage() const;

private:
    int wrap(int slot) const;
    void writeSlot(int slot, int previous);
    bool restore(int slot);

    CMelontaDoc &m_document;
    std::vector<std::optional<DocumentSnapshot>> m_slots;
    int m_current = 0;
    int m_oldest = 0;
    int m_redoEnd = 1;
};

} // namespace melonta
