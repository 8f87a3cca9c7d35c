#include "document/Archive.h"
#include "document/FlatCellRecord.h"
#include "document/ScoreText.h"
#include "document/TextServices.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <set>

// The text record of score files and undo snapshots, read for every file
// version the program has written and written only in the current layout;
// and the flat cell records of the element clipboard.

namespace melonta {

namespace TextVersion {
constexpr int32_t DefaultSpacingInHeader = 20090501;
constexpr int32_t CellSpacing = 20101001;
constexpr int32_t CellKey = 20101007;
constexpr int32_t TextUnderlines = 20101016;
constexpr int32_t Playback = 20111001;
constexpr int32_t LastWithLegacyValues = 20120801;
constexpr int32_t FontMark = 20130101;
constexpr int32_t DistributedLineEnd = 20160601;
} // namespace TextVersion

namespace {

constexpr uint8_t kFontFollows = 223;
constexpr int kLegacyBytes = 400;

// The substitute face of text cells whose face is not installed.
const QString &substituteFace()
{
    static const QString face = QStringLiteral("宋体");
    return face;
}

} // namespace

// Reads one text record into a fresh cell list and hands it to the text
// only when the whole record was read, so a malformed record leaves the
// text as it was.
class TextRecordReader {
public:
    TextRecordReader(ScoreText &text, ArchiveReader &archive, int32_t version)
        : m_text(text)
        , m_archive(archive)
        , m_version(version)
    {
    }

    void read();

private:
    // The smallest number of bytes a cell record of this version can take;
    // bounds the cell count before anything is allocated from it.
    qsizetype minimumCellRecordSize() const;
    std::unique_ptr<ScoreCell> readCell();

    ScoreText &m_text;
    ArchiveReader &m_archive;
    int32_t m_version;
    std::optional<LogFont> m_lastFont;
};

qsizetype TextRecordReader::minimumCellRecordSize() const
{
    const int32_t v = m_version;
    qsizetype size = 4; // code word
    size += v >= TextVersion::FontMark ? 1 : LogFont::kRecordSize;
    size += 1; // shortest string
    size += 8; // reserved, colour
    if (!m_archive.belongsToDocument())
        size += 24; // box, width, height
    if (v >= TextVersion::CellSpacing)
        size += 16;
    if (v >= TextVersion::CellKey)
        size += 4;
    if (v >= TextVersion::TextUnderlines)
        size += 4;
    if (v >= TextVersion::Playback)
        size += 6;
    if (v >= TextVersion::Playback && v <= TextVersion::LastWithLegacyValues)
        size += kLegacyBytes;
    return size;
}

std::unique_ptr<ScoreCell> TextRecordReader::readCell()
{
    const int32_t v = m_version;
    auto cell = std::make_unique<ScoreCell>(ScoreCell::makeDefault());

    cell->codeWord = m_archive.readUInt32();
    if (v < TextVersion::DistributedLineEnd && cell->codeWord == GlyphCode::DistributedLineEnd)
        cell->codeWord = GlyphCode::OldDistributedLineEnd;

    bool fontFollows = true;
    if (v >= TextVersion::FontMark)
        fontFollows = m_archive.readUInt8() == kFontFollows;
    if (fontFollows) {
        cell->font = m_archive.readLogFont();
        m_lastFont = cell->font;
    } else if (m_lastFont) {
        cell->font = *m_lastFont;
    }
    // A shortened cell before any full font keeps the default cell font:
    // there is no earlier font in this record it could mean.

    cell->displayText = m_archive.readString();
    cell->reserved = m_archive.readInt32();
    cell->colour = m_archive.readUInt32();
    if (!m_archive.belongsToDocument()) {
        cell->box = m_archive.readBox();
        cell->width = m_archive.readInt32();
        cell->height = m_archive.readInt32();
    }
    if (v >= TextVersion::CellSpacing) {
        cell->columnSpacingPreset = m_archive.readInt32();
        cell->lineSpacingPreset = m_archive.readInt32();
        cell->columnSpacingValue = m_archive.readInt32();
        cell->lineSpacingValue = m_archive.readInt32();
    }
    if (v >= TextVersion::CellKey)
        cell->key = m_archive.readInt32();
    if (v >= TextVersion::TextUnderlines)
        cell->textUnderlines = m_archive.readInt32();
    if (v >= TextVersion::Playback) {
        cell->channel = m_archive.readUInt8();
        cell->program = m_archive.readUInt8();
        cell->volume = m_archive.readUInt16();
        cell->tempo = m_archive.readUInt8();
        cell->transpose = m_archive.readInt8();
    }
    if (v >= TextVersion::Playback && v <= TextVersion::LastWithLegacyValues) {
        for (auto &value : cell->legacyValues)
            value = m_archive.readInt32();
    }
    // Balance is not stored: every read cell has the default balance.
    return cell;
}

void TextRecordReader::read()
{
    const uint32_t count = m_archive.readUInt32();
    const Box textRect = m_archive.readBox();
    const int32_t reserved = m_archive.readInt32();
    const Box margins = m_archive.readBox();
    int32_t defaultValue = m_text.m_defaultLineSpacingValue;
    int32_t defaultPreset = m_text.m_defaultLineSpacingPreset;
    if (m_version >= TextVersion::DefaultSpacingInHeader) {
        defaultValue = m_archive.readInt32();
        defaultPreset = m_archive.readInt32();
    }

    const qsizetype minimum = minimumCellRecordSize();
    if (static_cast<qsizetype>(count) > m_archive.remaining() / minimum)
        throw ArchiveError("text record: cell count " + std::to_string(count) + " exceeds the data that follows");

    std::vector<std::unique_ptr<ScoreCell>> cells;
    cells.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        cells.push_back(readCell());

    const bool fromFile = m_archive.belongsToDocument();
    if (fromFile) {
        std::set<QString> reported;
        for (auto &cell : cells) {
            if (!cell->isNotation()) {
                const QString face = cell->font.faceName();
                if (!TextServices::fonts().isInstalled(face)) {
                    if (reported.insert(face).second)
                        TextServices::fonts().reportMissing(face);
                    cell->font.setFaceName(substituteFace());
                }
            }
            m_text.measureCell(*cell);
        }
    }

    // The text never lacks its final line end; a record without one gets
    // one appended rather than breaking the caret rules.
    const bool needsLineEnd = cells.empty() || !cells.back()->isLineEnd();

    m_text.m_cells = std::move(cells);
    m_text.noteReplaced();
    m_text.m_selectionScratch.clear();
    m_text.m_textRect = textRect;
    m_text.m_reserved = reserved;
    m_text.m_margins = margins;
    m_text.m_defaultLineSpacingValue = defaultValue;
    m_text.m_defaultLineSpacingPreset = defaultPreset;
    m_text.m_caret = 0;
    m_text.m_anchor = 0;
    m_text.m_dragRange = {0, 0};

    if (fromFile) {
        int32_t key = 1;
        for (auto &cell : m_text.m_cells) {
            cell->key = key++;
            if (m_version < TextVersion::CellSpacing) {
                cell->lineSpacingPreset = defaultPreset;
                cell->lineSpacingValue = defaultValue;
            }
        }
        m_text.m_nextKey = key;
    } else {
        // Snapshot keys stay as stored; new cells must still not reuse one.
        int64_t next = m_text.m_nextKey;
        for (const auto &cell : m_text.m_cells)
            next = std::max<int64_t>(next, int64_t(cell->key) + 1);
        m_text.m_nextKey = static_cast<int32_t>(std::min<int64_t>(next, std::numeric_limits<int32_t>::max()));
    }

    if (needsLineEnd) {
        // appendLineEnd moves caret and anchor along; keep them at 0.
        m_text.appendLineEnd();
        m_text.m_caret = 0;
        m_text.m_anchor = 0;
    }
    m_text.relayout();
}

void ScoreText::readRecord(ArchiveReader &archive, int32_t version)
{
    TextRecordReader(*this, archive, version).read();
}

void ScoreText::writeRecord(ArchiveWriter &archive) const
{
    archive.writeUInt32(static_cast<uint32_t>(m_cells.size()));
    archive.writeBox(m_textRect);
    archive.writeInt32(m_reserved);
    archive.writeBox(m_margins);
    archive.writeInt32(m_defaultLineSpacingValue);
    archive.writeInt32(m_defaultLineSpacingPreset);

    for (const auto &cell : m_cells) {
        archive.writeUInt32(cell->codeWord);
        archive.writeUInt8(kFontFollows);
        archive.writeLogFont(cell->font);
        archive.writeString(cell->displayText);
        archive.writeInt32(cell->reserved);
        archive.writeUInt32(cell->colour);
        if (!archive.belongsToDocument()) {
            archive.writeBox(cell->box);
            archive.writeInt32(cell->width);
            archive.writeInt32(cell->height);
        }
        archive.writeInt32(cell->columnSpacingPreset);
        archive.writeInt32(cell->lineSpacingPreset);
        archive.writeInt32(cell->columnSpacingValue);
        archive.writeInt32(cell->lineSpacingValue);
        archive.writeInt32(cell->key);
        archive.writeInt32(cell->textUnderlines);
        archive.writeUInt8(cell->channel);
        archive.writeUInt8(cell->program);
        archive.writeUInt16(cell->volume);
        archive.writeUInt8(cell->tempo);
        archive.writeInt8(cell->transpose);
    }
}

int ScoreText::toFlatRecords(QByteArray &out) const
{
    const int first = std::min(m_caret, m_anchor);
    const int end = std::max(m_caret, m_anchor);
    const qsizetype start = out.size();
    out.resize(start + qsizetype(end - first) * FlatCellRecord::kSize);
    auto *data = reinterpret_cast<uint8_t *>(out.data()) + start;
    for (int i = first; i < end; ++i, data += FlatCellRecord::kSize)
        FlatCellRecord::write(cell(i), data);
    return end - first;
}

void ScoreText::insertFlatRecords(const QByteArray &records, int count)
{
    if (count < 0 || records.size() / FlatCellRecord::kSize < count)
        throw ArchiveError("clipboard cell records are truncated");

    // Everything is read before the text changes.
    std::vector<std::unique_ptr<ScoreCell>> cells;
    cells.reserve(static_cast<size_t>(count));
    const auto *data = reinterpret_cast<const uint8_t *>(records.constData());
    for (int i = 0; i < count; ++i, data += FlatCellRecord::kSize) {
        auto cell = std::make_unique<ScoreCell>(ScoreCell::makeDefault());
        FlatCellRecord::read(data, *cell);
        cells.push_back(std::move(cell));
    }

    if (m_caret != m_anchor) {
        deleteSelection();
        relayout();
    }
    for (auto &cell : cells)
        insertCellAtCaret(std::move(cell));
}

} // namespace melonta
