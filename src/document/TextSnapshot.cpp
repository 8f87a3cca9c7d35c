#include "document/TextSnapshot.h"

#include "document/ScoreText.h"

#include <algorithm>
#include <atomic>
#include <limits>

// Undo snapshots of the notation text, and the bookkeeping of which cells
// changed since the last snapshot (and the last layout) that makes them
// cheap: only the changed window is copied, the chunks around it are shared.

namespace melonta {

namespace {

uint64_t newSnapshotId()
{
    static std::atomic<uint64_t> next{1};
    return next++;
}

qsizetype chunkSize(const StoredCellChunk &chunk)
{
    qsizetype bytes = static_cast<qsizetype>(sizeof(StoredCellChunk) + chunk.fonts.capacity() * sizeof(LogFont)
                                             + chunk.cells.capacity() * sizeof(StoredCell));
    for (const StoredCell &cell : chunk.cells)
        bytes += cell.displayText.capacity() * 2; // shared with the cell, counted as if not
    return bytes;
}

// Copies cells [first, end) of `cells` into chunks of at most kChunkCells.
template <typename Cells>
void appendChunks(std::vector<std::shared_ptr<const StoredCellChunk>> &out, const Cells &cells, int first, int end)
{
    for (int begin = first; begin < end; begin += TextSnapshot::kChunkCells) {
        const int stop = std::min(end, begin + TextSnapshot::kChunkCells);
        auto chunk = std::make_shared<StoredCellChunk>();
        chunk->cells.reserve(static_cast<size_t>(stop - begin));
        for (int i = begin; i < stop; ++i) {
            const ScoreCell &c = *cells[static_cast<size_t>(i)];
            StoredCell s;
            s.codeWord = c.codeWord;
            // Neighbouring cells nearly always share a font: look back first.
            auto font = std::find(chunk->fonts.rbegin(), chunk->fonts.rend(), c.font);
            if (font == chunk->fonts.rend()) {
                chunk->fonts.push_back(c.font);
                s.font = static_cast<uint16_t>(chunk->fonts.size() - 1);
            } else {
                s.font = static_cast<uint16_t>(chunk->fonts.rend() - font - 1);
            }
            s.channel = c.channel;
            s.program = c.program;
            s.volume = c.volume;
            s.tempo = c.tempo;
            s.transpose = c.transpose;
            s.reserved = c.reserved;
            s.colour = c.colour;
            s.width = c.width;
            s.height = c.height;
            s.columnSpacingPreset = c.columnSpacingPreset;
            s.lineSpacingPreset = c.lineSpacingPreset;
            s.columnSpacingValue = c.columnSpacingValue;
            s.lineSpacingValue = c.lineSpacingValue;
            s.key = c.key;
            s.textUnderlines = c.textUnderlines;
            s.displayText = c.displayText;
            chunk->cells.push_back(std::move(s));
        }
        out.push_back(std::move(chunk));
    }
}

int cellsIn(const std::shared_ptr<const StoredCellChunk> &chunk) { return static_cast<int>(chunk->cells.size()); }

} // namespace

qsizetype TextSnapshot::memoryUsage(std::unordered_set<const void *> &counted) const
{
    qsizetype bytes = static_cast<qsizetype>(sizeof(TextSnapshot) + m_chunks.capacity() * sizeof(m_chunks[0]));
    for (const auto &chunk : m_chunks)
        if (counted.insert(chunk.get()).second)
            bytes += chunkSize(*chunk);
    return bytes;
}

// --- which cells changed ------------------------------------------------------

void ScoreText::noteChanged(int first, int last)
{
    if (last < first)
        return;
    noteChanged(first);
    noteChanged(last);
}

void ScoreText::noteInserted(int index)
{
    const int count = cellCount();
    m_layoutChanges.inserted(index, count);
    m_snapshotChanges.inserted(index, count);
    m_keyChanges.inserted(index, count);
}

void ScoreText::noteRemoved(int first, int end)
{
    const int count = cellCount();
    m_layoutChanges.removed(first, end, count);
    m_snapshotChanges.removed(first, end, count);
    m_keyChanges.removed(first, end, count);
    forgetKeys(first, end);
}

void ScoreText::noteReplaced()
{
    m_layoutChanges.everything = true;
    m_snapshotChanges.everything = true;
    m_keyChanges.everything = true;
    m_cellOfKey.clear();
    m_keyOfCell.clear();
}

// --- the key index ---------------------------------------------------------------

// Cells about to be destroyed leave the index.
void ScoreText::forgetKeys(int first, int end)
{
    if (m_keyOfCell.empty())
        return;
    for (int i = first; i < end; ++i) {
        const auto it = m_keyOfCell.find(&at(i));
        if (it == m_keyOfCell.end())
            continue;
        const auto entry = m_cellOfKey.find(it->second);
        if (entry != m_cellOfKey.end() && entry->second == it->first)
            m_cellOfKey.erase(entry);
        m_keyOfCell.erase(it);
    }
}

const ScoreCell *ScoreText::cellWithKey(int key) const
{
    if (key == 0)
        return nullptr;
    const int count = cellCount();
    ChangedWindow &changes = m_keyChanges;
    int first = changes.unchangedFront;
    int end = count - changes.unchangedBack;
    if (changes.everything) {
        m_cellOfKey.clear();
        m_keyOfCell.clear();
        m_cellOfKey.reserve(static_cast<size_t>(count));
        m_keyOfCell.reserve(static_cast<size_t>(count));
        first = 0;
        end = count;
    }
    for (int i = first; i < end; ++i) {
        const ScoreCell *cell = &at(i);
        auto [known, added] = m_keyOfCell.try_emplace(cell, cell->key);
        if (!added && known->second != cell->key) {
            // The cell took another key: its old entry goes.
            const auto old = m_cellOfKey.find(known->second);
            if (old != m_cellOfKey.end() && old->second == cell)
                m_cellOfKey.erase(old);
            known->second = cell->key;
        }
        m_cellOfKey[cell->key] = cell;
    }
    changes.reset(count);
    const auto it = m_cellOfKey.find(key);
    return it == m_cellOfKey.end() ? nullptr : it->second;
}

// --- snapshots ----------------------------------------------------------------------

TextSnapshot ScoreText::takeSnapshot(const TextSnapshot *previous)
{
    TextSnapshot s;
    s.m_id = newSnapshotId();
    s.m_cellCount = cellCount();
    s.m_textRect = m_textRect;
    s.m_reserved = m_reserved;
    s.m_margins = m_margins;
    s.m_defaultLineSpacingValue = m_defaultLineSpacingValue;
    s.m_defaultLineSpacingPreset = m_defaultLineSpacingPreset;

    const int count = cellCount();
    const ChangedWindow &changes = m_snapshotChanges;
    if (previous && previous->m_id == m_snapshotBase && !changes.everything) {
        const auto &old = previous->m_chunks;
        s.m_chunks.reserve(old.size() + 2);
        // Whole chunks in the unchanged front and back are shared; the cells
        // between them (the changed window and the rest of the chunks it
        // cuts) are copied from the text.
        int front = 0;
        size_t firstCopied = 0;
        while (firstCopied < old.size() && front + cellsIn(old[firstCopied]) <= changes.unchangedFront)
            front += cellsIn(old[firstCopied++]);
        int back = 0;
        size_t endCopied = old.size();
        while (endCopied > firstCopied && back + cellsIn(old[endCopied - 1]) <= changes.unchangedBack)
            back += cellsIn(old[--endCopied]);
        s.m_chunks.insert(s.m_chunks.end(), old.begin(), old.begin() + static_cast<std::ptrdiff_t>(firstCopied));
        appendChunks(s.m_chunks, m_cells, front, count - back);
        s.m_chunks.insert(s.m_chunks.end(), old.begin() + static_cast<std::ptrdiff_t>(endCopied), old.end());
    } else {
        appendChunks(s.m_chunks, m_cells, 0, count);
    }
    m_snapshotChanges.reset(count);
    m_snapshotBase = s.m_id;
    return s;
}

void ScoreText::restoreSnapshot(const TextSnapshot &snapshot)
{
    std::vector<std::unique_ptr<ScoreCell>> cells;
    cells.reserve(static_cast<size_t>(snapshot.m_cellCount));
    int64_t next = m_nextKey;
    for (const auto &chunk : snapshot.m_chunks) {
        for (const StoredCell &s : chunk->cells) {
            // As a record is read: a default cell given the stored fields, so
            // what a record does not carry (balance, legacy values) comes back
            // as in a new cell.
            auto cell = std::make_unique<ScoreCell>(ScoreCell::makeDefault());
            cell->codeWord = s.codeWord;
            cell->font = chunk->fonts[s.font];
            cell->displayText = s.displayText;
            cell->reserved = s.reserved;
            cell->colour = s.colour;
            cell->width = s.width;
            cell->height = s.height;
            cell->columnSpacingPreset = s.columnSpacingPreset;
            cell->lineSpacingPreset = s.lineSpacingPreset;
            cell->columnSpacingValue = s.columnSpacingValue;
            cell->lineSpacingValue = s.lineSpacingValue;
            cell->key = s.key;
            cell->textUnderlines = s.textUnderlines;
            cell->channel = s.channel;
            cell->program = s.program;
            cell->volume = s.volume;
            cell->tempo = s.tempo;
            cell->transpose = s.transpose;
            next = std::max<int64_t>(next, int64_t(s.key) + 1);
            cells.push_back(std::move(cell));
        }
    }
    const bool needsLineEnd = cells.empty() || !cells.back()->isLineEnd();

    m_cells = std::move(cells);
    noteReplaced();
    m_selectionScratch.clear();
    m_textRect = snapshot.m_textRect;
    m_reserved = snapshot.m_reserved;
    m_margins = snapshot.m_margins;
    m_defaultLineSpacingValue = snapshot.m_defaultLineSpacingValue;
    m_defaultLineSpacingPreset = snapshot.m_defaultLineSpacingPreset;
    m_caret = 0;
    m_anchor = 0;
    m_dragRange = {0, 0};
    // Keys stay as stored; new cells must still not reuse one.
    m_nextKey = static_cast<int32_t>(std::min<int64_t>(next, std::numeric_limits<int32_t>::max()));
    if (needsLineEnd) {
        // Never taken that way; kept to the text's rule all the same.
        appendLineEnd();
        m_caret = 0;
        m_anchor = 0;
    } else {
        // The text is now the snapshot: the next one shares all of it.
        m_snapshotChanges.reset(cellCount());
        m_snapshotBase = snapshot.m_id;
    }
    relayout();
}

} // namespace melonta
