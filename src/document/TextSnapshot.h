#pragma once
// What an undo step keeps of the notation text: the fields a cell record
// carries (code word, font, display text, measured size, spacing, key,
// playback attributes) and the text's own settings. Layout results are left
// out: restoring lays the text out again, as reading a record does. Cells
// are kept in small chunks shared between the snapshots they are equal in,
// so a step after a one-note edit copies a chunk or two, not the text.

#include "document/Box.h"
#include "document/LogFont.h"

#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

namespace melonta {

struct StoredCell {
    uint32_t codeWord = 0;
    uint16_t font = 0; // index into the chunk's fonts
    uint8_t channel = 0;
    uint8_t program = 0;
    uint16_t volume = 0;
    uint8_t tempo = 0;
    int8_t transpose = 0;
    int32_t reserved = 0;
    uint32_t colour = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t columnSpacingPreset = 0;
    int32_t lineSpacingPreset = 0;
    int32_t columnSpacingValue = 0;
    int32_t lineSpacingValue = 0;
    int32_t key = 0;
    int32_t textUnderlines = 0;
    QString displayText; // shares the cell's string data
};

// A run of consecutive cells; most runs use one or two fonts, kept once.
struct StoredCellChunk {
    std::vector<LogFont> fonts;
    std::vector<StoredCell> cells;
};

class TextSnapshot {
public:
    // Cells per chunk when a run of cells is copied.
    static constexpr int kChunkCells = 64;

    int cellCount() const { return m_cellCount; }
    // Bytes held by this snapshot's chunks and lists; chunks already in
    // `counted` (shared with snapshots counted before) are not counted again.
    qsizetype memoryUsage(std::unordered_set<const void *> &counted) const;

private:
    friend class ScoreText;

    uint64_t m_id = 0;
    int m_cellCount = 0;
    std::vector<std::shared_ptr<const StoredCellChunk>> m_chunks;
    Box m_textRect;
    int32_t m_reserved = 0;
    Box m_margins;
    int32_t m_defaultLineSpacingValue = 0;
    int32_t m_defaultLineSpacingPreset = 0;
};

} // namespace melonta
