#pragma once
// The block of cells and parts that Cut and Copy place on the clipboard and
// Paste takes back: a cell count, the flat cell records, a part count and the
// flat part records. Any program can put bytes under the block's clipboard
// type, so the reader checks the sizes, the counts and every field the
// document could not hold before anything is pasted.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace melonta {

class PartList;
class ScoreText;

// A block that passed every check: the records ready for
// ScoreText::insertFlatRecords and PartList::addFlat.
struct ElementBlock {
    int cellCount = 0;
    QByteArray cellRecords;
    int partCount = 0;
    QByteArray partRecords;
};

class ElementClipboard {
public:
    // The clipboard type of the block.
    static const QString &mimeType(); // "application/x-melonta-element"
    // What the user is told when a block is refused.
    static QString refusalMessage();

    // Limits beyond which a block cannot come from a score.
    static constexpr uint32_t kMaxCells = 1u << 20;
    static constexpr uint32_t kMaxParts = 1u << 16;
    static constexpr int32_t kMaxCoordinate = 1 << 26; // document units
    static constexpr int32_t kMaxExtent = 1 << 20; // width or height of a cell
    static constexpr int32_t kMaxFontHeight = 4000;
    static constexpr int32_t kMaxSpacingMm = 1000;
    static constexpr int32_t kMaxLineWidth = 4000;

    static qsizetype blockSize(uint32_t cells, uint32_t parts);

    // The selected cells (half-open text selection) and the selected parts.
    static QByteArray write(const ScoreText &text, const PartList &parts);
    // nullopt, with the reason in *reason, when the block is malformed.
    static std::optional<ElementBlock> read(const QByteArray &block, QString *reason = nullptr);
};

} // namespace melonta
