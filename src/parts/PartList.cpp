#include "parts/PartList.h"

#include "document/Archive.h"

#include <algorithm>

namespace melonta {

namespace {

Box normalised(const Box &b)
{
    return {std::min(b.left, b.right), std::min(b.top, b.bottom), std::max(b.left, b.right), std::max(b.top, b.bottom)};
}

} // namespace

int PartList::indexOf(const ScorePart *part) const
{
    for (size_t i = 0; i < m_parts.size(); ++i)
        if (m_parts[i].get() == part)
            return static_cast<int>(i);
    return -1;
}

void PartList::setCurrent(ScorePart *part)
{
    m_current = part;
    m_currentIndex = part ? indexOf(part) : -1;
}

ScorePart &PartList::add(const ScorePart &part)
{
    clearSelection();
    m_parts.push_back(std::make_unique<ScorePart>(part));
    ScorePart &added = *m_parts.back();
    added.style &= ~PartStyle::SelectedBits;
    select(added);
    setCurrent(&added);
    return added;
}

int PartList::addFlat(const QByteArray &records, int n)
{
    clearSelection();
    const int whole = static_cast<int>(records.size() / ScorePart::kFlatRecordSize);
    n = std::clamp(n, 0, whole);
    const auto *data = reinterpret_cast<const uint8_t *>(records.constData());
    for (int i = 0; i < n; ++i) {
        m_parts.push_back(std::make_unique<ScorePart>(
            ScorePart::fromFlat(data + static_cast<qsizetype>(i) * ScorePart::kFlatRecordSize)));
        ScorePart &added = *m_parts.back();
        // Records are made from selected parts; one that does not say so
        // (foreign data) is added unselected so the selection stays exact.
        if (added.isSelected())
            m_selection.push_back(&added);
    }
    return n;
}

void PartList::removeAt(int index)
{
    if (index < 0 || index >= count())
        return;
    ScorePart *part = m_parts[static_cast<size_t>(index)].get();
    std::erase(m_selection, part);
    if (m_current == part)
        m_current = nullptr;
    m_parts.erase(m_parts.begin() + index);
    m_currentIndex = m_current ? indexOf(m_current) : -1;
}

int PartList::deleteSelected()
{
    const auto before = m_parts.size();
    std::erase_if(m_parts, [](const std::unique_ptr<ScorePart> &p) { return p->isSelected(); });
    const int removed = static_cast<int>(before - m_parts.size());
    m_selection.clear();
    m_current = nullptr;
    m_currentIndex = -1;
    clearSelection();
    return removed;
}

int PartList::clearSelection()
{
    int cleared = 0;
    for (auto &p : m_parts) {
        if (p->isSelected())
            ++cleared;
        p->style &= ~PartStyle::SelectedBits;
    }
    m_selection.clear();
    m_current = nullptr;
    m_currentIndex = -1;
    return cleared;
}

int PartList::selectInRect(const std::optional<Box> &rect)
{
    clearSelection();
    const std::optional<Box> area = rect ? std::optional<Box>(normalised(*rect)) : std::nullopt;
    for (auto &p : m_parts)
        if (!area || normalised(p->rect).intersects(*area))
            select(*p);
    return static_cast<int>(m_selection.size());
}

int PartList::selectedCount() const
{
    return static_cast<int>(
        std::count_if(m_parts.begin(), m_parts.end(), [](const auto &p) { return p->isSelected(); }));
}

int PartList::copySelectedToFlat(QByteArray &out) const
{
    int n = 0;
    for (const auto &p : m_parts) {
        if (!p->isSelected())
            continue;
        const qsizetype at = out.size();
        out.resize(at + ScorePart::kFlatRecordSize);
        p->writeFlat(reinterpret_cast<uint8_t *>(out.data() + at));
        ++n;
    }
    return n;
}

ScorePart *PartList::findPicturePart(int32_t key)
{
    for (auto &p : m_parts)
        if (p->isPicture() && p->pictureKey() == key)
            return p.get();
    return nullptr;
}

const ScorePart *PartList::findPicturePart(int32_t key) const
{
    return const_cast<PartList *>(this)->findPicturePart(key);
}

void PartList::select(ScorePart &part)
{
    if (part.isSelected() && std::find(m_selection.begin(), m_selection.end(), &part) != m_selection.end())
        return;
    part.style |= PartStyle::SelectedBits;
    m_selection.push_back(&part);
}

void PartList::deselect(ScorePart &part)
{
    part.style &= ~PartStyle::SelectedBits;
    std::erase(m_selection, &part);
    if (m_current == &part) {
        m_current = nullptr;
        m_currentIndex = -1;
    }
}

void PartList::readRecord(ArchiveReader &archive, int32_t version)
{
    const uint32_t n = archive.readUInt32();
    // A count the remaining bytes cannot hold is malformed; checking first
    // keeps a corrupt count from sizing anything.
    const qsizetype minimum = ScorePart::minimumRecordSize(version);
    if (n > static_cast<uint64_t>(archive.remaining() / minimum))
        archive.require(static_cast<qsizetype>(n) * minimum);

    std::vector<std::unique_ptr<ScorePart>> parts;
    parts.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        auto part = std::make_unique<ScorePart>();
        part->readRecord(archive, version);
        // Anchors are not stored. A part read over an existing one (undo
        // restores whole snapshots) keeps following the same cells, whose
        // keys the snapshot keeps too.
        if (i < m_parts.size()) {
            part->anchorKeys = m_parts[i]->anchorKeys;
            part->anchorRects = m_parts[i]->anchorRects;
        }
        parts.push_back(std::move(part));
    }
    m_parts = std::move(parts);
    m_selection.clear();
    m_current = nullptr;
    m_currentIndex = -1;
}

void PartList::writeRecord(ArchiveWriter &archive) const
{
    archive.writeUInt32(static_cast<uint32_t>(m_parts.size()));
    for (const auto &p : m_parts)
        p->writeRecord(archive);
}

void PartList::clear()
{
    m_parts.clear();
    m_selection.clear();
    m_current = nullptr;
    m_currentIndex = -1;
}

} // namespace melonta
