#include "score/DocumentSnapshot.h"

#include "document/ScoreText.h"
#include "parts/PartList.h"
#include "score/CMelontaDoc.h"

#include <algorithm>
#include <tuple>

// Taking and restoring undo steps of a document: the fields an undo record
// carries (CMelontaDoc::writeRecord without a document), restored as
// reading that record restores them.

namespace melonta {

namespace {

qsizetype bytesOf(const QByteArray &bytes, std::unordered_set<const void *> &counted)
{
    return counted.insert(bytes.constData()).second ? bytes.capacity() : 0;
}

} // namespace

qsizetype DocumentSnapshot::memoryUsage(std::unordered_set<const void *> &counted) const
{
    return static_cast<qsizetype>(sizeof(DocumentSnapshot)) + bytesOf(parts, counted) + text.memoryUsage(counted);
}

DocumentSnapshot CMelontaDoc::takeSnapshot(const DocumentSnapshot *previous)
{
    static_assert(std::tuple_size_v<decltype(DocumentSnapshot::Head::reserved)> == kReservedEntries);
    DocumentSnapshot s;
    for (size_t i = 0; i < m_reserved.size(); ++i)
        s.head.reserved[i] = {m_reserved[i].int32, m_reserved[i].int16, m_reserved[i].uint8, m_reserved[i].string};
    s.head.paperSize = m_paperSize;
    s.head.orientation = m_orientation;
    s.head.paperSource = m_paperSource;
    s.head.pageWidth = m_pageWidth;
    s.head.pageHeight = m_pageHeight;
    s.head.margins = m_margins;

    ArchiveWriter parts(ArchiveOwner::NoDocument);
    m_parts->writeRecord(parts);
    s.parts = parts.takeData();
    // An unchanged part list is held once for all the steps.
    if (previous && s.parts == previous->parts)
        s.parts = previous->parts;
    s.text = m_text->takeSnapshot(previous ? &previous->text : nullptr);
    return s;
}

void CMelontaDoc::restoreSnapshot(const DocumentSnapshot &snapshot)
{
    // As readRecord does for an undo record: everything is read into fresh
    // objects first, so an error leaves the document as it was.
    ScoreText text;
    text.setDefaultLineSpacing(m_text->defaultLineSpacingPreset(), m_text->defaultLineSpacingValue());
    text.setNextKey(m_text->nextKey());
    text.restoreSnapshot(snapshot.text);
    ArchiveReader partRecord(snapshot.parts, ArchiveOwner::NoDocument);
    PartList parts;
    parts.readRecord(partRecord, DocumentVersion::Current);
    // Anchors are not in the record: a part read over an existing one goes
    // on following the same cells.
    for (int i = 0; i < std::min(parts.count(), m_parts->count()); ++i) {
        parts.at(i).anchorKeys = m_parts->at(i).anchorKeys;
        parts.at(i).anchorRects = m_parts->at(i).anchorRects;
    }

    *m_text = std::move(text);
    *m_parts = std::move(parts);
    const DocumentSnapshot::Head &h = snapshot.head;
    for (size_t i = 0; i < m_reserved.size(); ++i)
        m_reserved[i] = {h.reserved[i].int32, h.reserved[i].int16, h.reserved[i].uint8, h.reserved[i].string};
    m_paperSize = h.paperSize;
    m_orientation = h.orientation;
    m_paperSource = h.paperSource;
    // The text carries its own text rectangle and margins.
    m_pageWidth = h.pageWidth;
    m_pageHeight = h.pageHeight;
    m_margins = h.margins;
}

} // namespace melonta
