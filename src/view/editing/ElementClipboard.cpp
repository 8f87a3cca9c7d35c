/*
 * Writes the selected cells and parts as one byte block and reads such blocks back under checks. A
 * block is a little-endian uint32 cell count, that many fixed-size cell records, a uint32 part
 * count, then that many part records. read first checks the header and the sizes, then every
 * record, and copies the records out only when all of them pass. The check helpers report the
 * first field that fails as a short reason.
 */
#include "view/editing/ElementClipboard.h"

#include "document/ByteOrder.h"
#include "document/FlatCellRecord.h"
#include "document/ScoreCell.h"
#include "document/ScoreText.h"
#include "parts/PartList.h"
#include "parts/ScorePart.h"

#include <algorithm>

namespace melonta {

namespace {

// Where the text and the font lie inside the two flat records.
constexpr int kCellFont = 40;
constexpr int kCellText = 132;
constexpr int kPartText = 20;

// Each count header is four bytes, so a block with no cells and no parts is 8 bytes.
constexpr int kHeaderBytes = 4;
constexpr qsizetype kCellSize = FlatCellRecord::kSize;
constexpr qsizetype kPartSize = ScorePart::kFlatRecordSize;

// Is there a NUL among the first `units` UTF-16 units at `in`?
bool terminated(const uint8_t *in, int units)
{
    // Reads 2 × units bytes from in; callers pass offsets inside a record whose full size the
    // block size check has proven.
    for (int i = 0; i < units; ++i)
        if (getLE<uint16_t>(in + 2 * i) == 0)
            return true;
    return false;
}

// Using int64_t lets signed 32-bit fields and unsigned values be compared without wrapping.
bool inRange(int64_t value, int64_t low, int64_t high) { return value >= low && value <= high; }

bool coordinate(int32_t v) { return inRange(v, -ElementClipboard::kMaxCoordinate, ElementClipboard::kMaxCoordinate); }

bool plausibleBox(const Box &b)
{
    // A box is refused for any coordinate beyond ±2^26 and also when inverted, that is with left
    // past right or top past bottom.
    return coordinate(b.left) && coordinate(b.top) && coordinate(b.right) && coordinate(b.bottom) && b.left <= b.right
           && b.top <= b.bottom;
}

// A font record the drawing code can use: a terminated face name of
// printable characters and sizes, angles, weight and flags a font can have.
bool plausibleFont(const uint8_t *record)
{
    // The face name starts 28 bytes into the font record and must end within its length before
    // LogFont reads it.
    if (!terminated(record + 28, LogFont::kFaceLength))
        return false;
    const LogFont font = LogFont::readFrom(record);
    // Only the units before the terminator are checked.
    for (char16_t unit : font.face) {
        if (unit == 0)
            break;
        if (unit < 0x20 || unit == 0x7F)
            return false;
    }
    const int32_t maxHeight = ElementClipboard::kMaxFontHeight;
    // Height may be negative, down to -kMaxFontHeight. Width runs from 0 to kMaxFontHeight,
    // escapement and orientation ±3600, weight 0 to 1000, and each style flag is 0 or 1.
    return inRange(font.height, -maxHeight, maxHeight) && inRange(font.width, 0, maxHeight)
           && inRange(font.escapement, -3600, 3600) && inRange(font.orientation, -3600, 3600)
           && inRange(font.weight, 0, 1000) && font.italic <= 1 && font.underline <= 1 && font.strikeOut <= 1;
}

bool checkCell(const uint8_t *record, QString *reason)
{
    // Stores the reason when one is asked for and returns false, so each check fits on one line.
    auto refuse = [reason](const char *what) {
        if (reason)
            *reason = QString::fromLatin1(what);
        return false;
    };
    // The raw text is checked before FlatCellRecord::read turns the record into a ScoreCell.
    if (!terminated(record + kCellText, FlatCellRecord::kTextUnits))
        return refuse("cell text without its end");
    if (!plausibleFont(record + kCellFont))
        return refuse("cell font");
    ScoreCell cell;
    FlatCellRecord::read(record, cell);
    if (!plausibleBox(cell.box) || !plausibleBox(cell.glyphBox))
        return refuse("cell rectangle");
    if (!inRange(cell.width, 0, ElementClipboard::kMaxExtent) || !inRange(cell.height, 0, ElementClipboard::kMaxExtent))
        return refuse("cell size");
    if (cell.glyph() == 0)
        return refuse("cell without a glyph");
    const int32_t maxMm = ElementClipboard::kMaxSpacingMm;
    // The line spacing preset runs from -1 to 4 and the column spacing preset from 0 to 2; both
    // values run from 0 to kMaxSpacingMm.
    if (!inRange(cell.lineSpacingPreset, -1, 4) || !inRange(cell.lineSpacingValue, 0, maxMm)
        || !inRange(cell.columnSpacingPreset, 0, 2) || !inRange(cell.columnSpacingValue, 0, maxMm))
        return refuse("cell spacing");
    if (!inRange(cell.textUnderlines, 0, 64))
        return refuse("cell underlines");
    // Example: a channel of 16 or a program of 128 refuses the cell.
    if (cell.channel > 15 || cell.program > 127 || cell.balance > 127)
        return refuse("cell playback values");
    return true;
}

bool checkPart(const uint8_t *record, QString *reason)
{
    auto refuse = [reason](const char *what) {
        if (reason)
            *reason = QString::fromLatin1(what);
        return false;
    };
    if (!terminated(record + kPartText, ScorePart::kFlatTextUnits))
        return refuse("part text without its end");
    const ScorePart part = ScorePart::fromFlat(record);
    if (!plausibleFont(record + 2100))
        return refuse("part font");
    if (!plausibleBox(part.rect))
        return refuse("part rectangle");
    // A kind of 0 or above 0xFFFF is refused.
    if (!inRange(part.kind, 1, 0xFFFF))
        return refuse("part kind");
    if (!inRange(part.lineWidth, 0, ElementClipboard::kMaxLineWidth))
        return refuse("part line width");
    if (!inRange(part.anchorMode, 0, 10))
        return refuse("part anchor mode");
    return true;
}

} // namespace

const QString &ElementClipboard::mimeType()
{
    static const QString type = QStringLiteral("application/x-melonta-element");
    return type;
}

// The message shown to the user; read gives its own detailed reason separately.
QString ElementClipboard::refusalMessage() { return QStringLiteral("剪贴板中的简谱数据已损坏，无法粘贴。"); }

qsizetype ElementClipboard::blockSize(uint32_t cells, uint32_t parts)
{
    // Example: 2 cells and 1 part need 2 × kCellSize + kPartSize + 8 bytes. The counts are widened
    // to qsizetype before multiplying.
    return qsizetype(cells) * kCellSize + qsizetype(parts) * kPartSize + 2 * kHeaderBytes;
}

QByteArray ElementClipboard::write(const ScoreText &text, const PartList &parts)
{
    // Starts with a zeroed cell-count header, and the count that toFlatRecords returns is written
    // into those four bytes afterwards.
    QByteArray block(kHeaderBytes, '\0');
    const int cells = text.toFlatRecords(block);
    putLE<uint32_t>(reinterpret_cast<uint8_t *>(block.data()), static_cast<uint32_t>(cells));
    // The part header is reserved at the block's current end, directly after the cell records.
    const qsizetype partHeader = block.size();
    block.resize(partHeader + kHeaderBytes);
    const int count = parts.copySelectedToFlat(block);
    putLE<uint32_t>(reinterpret_cast<uint8_t *>(block.data()) + partHeader, static_cast<uint32_t>(count));
    return block;
}

std::optional<ElementBlock> ElementClipboard::read(const QByteArray &block, QString *reason)
{
    auto refuse = [reason](const QString &why) -> std::optional<ElementBlock> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    const auto *data = reinterpret_cast<const uint8_t *>(block.constData());
    const qsizetype size = block.size();
    // Each step reads only bytes the step before has proven present. Both headers must fit, and
    // the cell count is bounded before it fixes the part header's offset. That header must then
    // lie inside the block.
    if (size < 2 * kHeaderBytes)
        return refuse(QStringLiteral("block of %1 bytes is too short").arg(size));
    const uint32_t cells = getLE<uint32_t>(data);
    if (cells > kMaxCells)
        return refuse(QStringLiteral("cell count %1").arg(cells));
    const qsizetype partHeader = kHeaderBytes + qsizetype(cells) * kCellSize;
    // Example: a count of 3 cells in a 100-byte block is refused here when 4 + 3 × kCellSize + 4
    // exceeds 100.
    if (partHeader + kHeaderBytes > size)
        return refuse(QStringLiteral("%1 cells do not fit in %2 bytes").arg(cells).arg(size));
    const uint32_t parts = getLE<uint32_t>(data + partHeader);
    if (parts > kMaxParts)
        return refuse(QStringLiteral("part count %1").arg(parts));
    // The size must match exactly, so trailing bytes are refused as well as missing ones.
    if (blockSize(cells, parts) != size)
        return refuse(QStringLiteral("%1 bytes for %2 cells and %3 parts").arg(size).arg(cells).arg(parts));

    QString why;
    // The first failing record ends the read, with a reason such as "cell 3: cell font".
    for (uint32_t i = 0; i < cells; ++i)
        if (!checkCell(data + kHeaderBytes + qsizetype(i) * kCellSize, &why))
            return refuse(QStringLiteral("cell %1: %2").arg(i).arg(why));
    for (uint32_t i = 0; i < parts; ++i)
        if (!checkPart(data + partHeader + kHeaderBytes + qsizetype(i) * kPartSize, &why))
            return refuse(QStringLiteral("part %1: %2").arg(i).arg(why));

    ElementBlock result;
    result.cellCount = static_cast<int>(cells);
    // Records are copied out without their headers. partRecords runs to the end, which the exact
    // size check limits to partCount records.
    result.cellRecords = block.mid(kHeaderBytes, qsizetype(cells) * kCellSize);
    result.partCount = static_cast<int>(parts);
    result.partRecords = block.mid(partHeader + kHeaderBytes);
    return result;
}

} // namespace melonta
