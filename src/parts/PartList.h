#pragma once
// The parts of one document in drawing order, with the selection (in the
// order parts became selected) and the current part. Keeps the invariant
// that a part is in the selection exactly when its style says selected.

#include "document/Box.h"
#include "parts/ScorePart.h"

#include <QByteArray>
#include <memory>
#include <optional>
#include <vector>

namespace melonta {

class ArchiveReader;
class ArchiveWriter;

class PartList {
public:
    PartList() = default;
    PartList(const PartList &) = delete;
    PartList &operator=(const PartList &) = delete;
    // Replaces the whole content, e.g. with one read completely from a record.
    PartList &operator=(PartList &&) noexcept = default;

    int count() const { return static_cast<int>(m_parts.size()); }
    ScorePart &at(int index) { return *m_parts[static_cast<size_t>(index)]; }
    const ScorePart &at(int index) const { return *m_parts[static_cast<size_t>(index)]; }
    int indexOf(const ScorePart *part) const;

    // Selected parts in the order they became selected; the first is the
    // reference of the alignment commands.
    const std::vector<ScorePart *> &selection() const { return m_selection; }
    ScorePart *current() const { return m_current; }
    int currentIndex() const { return m_currentIndex; }
    void setCurrent(ScorePart *part); // part must be in the list or null
    void setCurrentIndex(int index) { m_currentIndex = index; }

    // Clears the selection, appends a copy of part, selects it and makes it
    // current. Returns the new part.
    ScorePart &add(const ScorePart &part);
    // Clears the selection, then appends one part per 2216-byte record, each
    // keeping its record's style; selected ones join the selection. Returns
    // how many were added (whole records only).
    int addFlat(const QByteArray &records, int n);
    void removeAt(int index);
    int deleteSelected();
    int clearSelection();
    // Selects every part whose rect intersects rect (all parts for nullopt),
    // in list order; the current part stays none.
    int selectInRect(const std::optional<Box> &rect);
    int selectedCount() const;
    // Appends the flat records of the selected parts, in list order.
    int copySelectedToFlat(QByteArray &out) const;
    // The first picture part holding the key, or null.
    ScorePart *findPicturePart(int32_t key);
    const ScorePart *findPicturePart(int32_t key) const;

    // Selects or deselects one part, keeping selection order and invariant.
    void select(ScorePart &part);
    void deselect(ScorePart &part);

    // The list record of the score file. Reading replaces the list only when
    // the whole record was read; on error the list is unchanged and
    // ArchiveError propagates.
    void readRecord(ArchiveReader &archive, int32_t version);
    void writeRecord(ArchiveWriter &archive) const;

    // Removes every part and the selection.
    void clear();

private:
    std::vector<std::unique_ptr<ScorePart>> m_parts;
    std::vector<ScorePart *> m_selection;
    ScorePart *m_current = nullptr;
    int m_currentIndex = -1;
};

} // namespace melonta
