// The text record in every stored layout, the reading rules applied after
// it (keys, fonts, measuring, line spacing), malformed input, and the flat
// cell records of the element clipboard.
#include "FakeTextServices.h"
#include "OldRecordWriter.h"
#include "TextTestHelpers.h"

#include "document/Archive.h"
#include "document/FlatCellRecord.h"
#include "document/ScoreText.h"

#include <gtest/gtest.h>

#include <vector>

using namespace melonta;
using melonta::testing::glyphsOf;
using melonta::testing::textFont;

namespace {

// Tests for reading and writing text records. Each stored record is built with the old-layout
// writer at a chosen version and followed by a sentinel, so `readInto` can check that `readRecord`
// consumed exactly the record. `ArchiveOwner::Document` reads behave like opening a file: keys are
// renumbered, cells are measured and laid out, and missing faces are replaced and reported.
// `ArchiveOwner::NoDocument` reads behave like restoring an undo snapshot: stored keys, boxes,
// sizes and faces are kept. The flat-record tests check the fixed byte offsets of `FlatCellRecord`
// and how clipboard blocks replace a selection.
constexpr int32_t kCurrent = 20160601;
// Marker written right after each record. If the reader stops early or reads too far, the next
// `readUInt32` returns something else.
constexpr uint32_t kSentinel = 0x5EA1ED00;

using StoredCell = melonta::testing::OldCellRecord;
using StoredHeader = melonta::testing::OldTextHeader;

// Stored line-end cell with code word 13. Most records end with one; the tests that leave it out
// check that the reader adds one.
StoredCell lineEnd()
{
    StoredCell cell;
    cell.codeWord = 13;
    cell.text = QStringLiteral("\r");
    return cell;
}

// Writes a text record in the layout of `version`, followed by a sentinel
// that shows where the reader stopped.
QByteArray writeStoredRecord(int32_t version, ArchiveOwner owner, const std::vector<StoredCell> &cells,
                             const StoredHeader &header = {})
{
    ArchiveWriter w(owner);
    melonta::testing::writeOldTextRecord(w, version, header, cells);
    // Written in the same owner mode as the record, so `readInto` decodes it with matching rules.
    w.writeUInt32(kSentinel);
    return w.takeData();
}

// Reads `data` into `text` and checks that exactly the record was consumed.
void readInto(ScoreText &text, const QByteArray &data, int32_t version, ArchiveOwner owner)
{
    ArchiveReader reader(data, owner);
    text.readRecord(reader, version);
    // A mismatch means `readRecord` stopped before or after the record's end. The version is
    // streamed so the failing iteration is named.
    EXPECT_EQ(reader.readUInt32(), kSentinel) << "version " << version;
}

// The missing-face test sets `services.fonts.missing` before a read and then checks
// `services.fonts.reportCalls`, so font reporting during reads is observed through this member.
class TextRecordsTest : public ::testing::Test {
protected:
    FakeTextServices services;
};

// One cell with every field set is written at each version. A field must come back only when the
// version is at or after the version that introduced it; otherwise it keeps the default value.
TEST_F(TextRecordsTest, cellFieldsAppearAtTheirVersionBoundaries)
{
    StoredCell note;
    note.codeWord = 10;
    note.text = QStringLiteral("x");
    note.colour = 0x00123456;
    note.reserved = 5;
    note.box = Box{1, 2, 3, 4};
    note.width = 11;
    note.height = 12;
    note.columnPreset = 2;
    note.linePreset = 4;
    note.columnValue = 6;
    note.lineValue = 8;
    note.key = 7;
    note.underlines = 2;
    note.channel = 5;
    note.program = 40;
    note.volume = 0x1234;
    note.tempo = 100;
    note.transpose = -3;
    note.legacy[0] = 99;
    note.legacy[99] = -1;

    // Neighbouring dates such as 20101000/20101001 and 20120801/20120802 sit on either side of a
    // field boundary, so an off-by-one version comparison fails here.
    const int32_t versions[]
        = {20080101, 20090430, 20090501, 20101000, 20101001, 20101006, 20101007, 20101015, 20101016,
           20110930, 20111001, 20120601, 20120801, 20120802, 20121231, 20130101, 20160531, 20160601};
    for (int32_t v : versions) {
        ScoreText text;
        readInto(text, writeStoredRecord(v, ArchiveOwner::NoDocument, {note, lineEnd()}), v, ArchiveOwner::NoDocument);
        ASSERT_EQ(text.cellCount(), 2) << v;
        const ScoreCell &c = text.cell(0);
        const ScoreCell fresh = ScoreCell::makeDefault();
        // In every layout older than `kCurrent`, a stored code word 10 is read back as 11; at
        // `kCurrent` it stays 10.
        EXPECT_EQ(c.codeWord, v < 20160601 ? 11u : 10u) << v;
        EXPECT_EQ(c.displayText, QStringLiteral("x"));
        EXPECT_EQ(c.colour, 0x00123456u);
        EXPECT_EQ(c.reserved, 5);
        EXPECT_EQ(c.width, 11); // the stored size, not a measured one
        EXPECT_EQ(c.height, 12);
        // Before 20101001 the column spacing fields read as 0, and the line spacing fields keep
        // the values from `ScoreCell::makeDefault`.
        const bool spacing = v >= 20101001;
        EXPECT_EQ(c.columnSpacingPreset, spacing ? 2 : 0) << v;
        EXPECT_EQ(c.lineSpacingPreset, spacing ? 4 : fresh.lineSpacingPreset) << v;
        EXPECT_EQ(c.columnSpacingValue, spacing ? 6 : 0) << v;
        EXPECT_EQ(c.lineSpacingValue, spacing ? 8 : fresh.lineSpacingValue) << v;
        // The key appears from 20101007 and the underline count from 20101016.
        EXPECT_EQ(c.key, v >= 20101007 ? 7 : 0) << v;
        EXPECT_EQ(c.textUnderlines, v >= 20101016 ? 2 : 0) << v;
        // Channel, program, volume, tempo and transpose all arrive together from 20111001; older
        // versions get the fixed defaults shown.
        const bool playback = v >= 20111001;
        EXPECT_EQ(c.channel, playback ? 5 : 0) << v;
        EXPECT_EQ(c.program, playback ? 40 : 0) << v;
        EXPECT_EQ(c.volume, playback ? 0x1234 : 0x7F7F) << v;
        EXPECT_EQ(c.tempo, playback ? 100 : 120) << v;
        EXPECT_EQ(c.transpose, playback ? -3 : 0) << v;
        // The legacy array is read only between 20111001 and 20120801 inclusive. From 20120802 it
        // stays zero, even though the cell still carries values.
        const bool legacy = v >= 20111001 && v <= 20120801;
        EXPECT_EQ(c.legacyValues[0], legacy ? 99 : 0) << v;
        EXPECT_EQ(c.legacyValues[99], legacy ? -1 : 0) << v;
        // Balance is 64 at every version, so no stored layout sets it.
        EXPECT_EQ(c.balance, 64);
    }
}

// Both header layouts carry the text rectangle, reserved value and margins. The default line
// spacing value and preset are only read from 20090501 onward.
TEST_F(TextRecordsTest, headerIsReadInBothLayouts)
{
    StoredHeader header;
    header.textRect = Box{100, 100, 780, 1128};
    header.reserved = 3;
    header.margins = Box{80, 81, 82, 83};
    header.defaultValue = 7;
    header.defaultPreset = 4;
    for (int32_t v : {20090401, 20090501}) {
        ScoreText text;
        readInto(text, writeStoredRecord(v, ArchiveOwner::NoDocument, {lineEnd()}, header), v,
                 ArchiveOwner::NoDocument);
        EXPECT_EQ(text.textRectangle(), header.textRect);
        EXPECT_EQ(text.reserved(), 3);
        EXPECT_EQ(text.margins(), header.margins);
        EXPECT_EQ(text.defaultLineSpacingValue(), v >= 20090501 ? 7 : 0);
        EXPECT_EQ(text.defaultLineSpacingPreset(), v >= 20090501 ? 4 : 0);
    }
}

// In a file read (`Document`) older than 20101001, every cell, including the line end, takes the
// header's default line spacing preset and value. From 20101001 each cell keeps its own stored
// values: 1 and 2 for the note, and 0 for the line end.
TEST_F(TextRecordsTest, fileOlderThanCellSpacingTakesTheTextDefaults)
{
    StoredHeader header;
    header.defaultValue = 7;
    header.defaultPreset = 4;
    StoredCell cell;
    cell.linePreset = 1;
    cell.lineValue = 2;
    for (int32_t v : {20100101, 20101001}) {
        ScoreText text;
        readInto(text, writeStoredRecord(v, ArchiveOwner::Document, {cell, lineEnd()}, header), v,
                 ArchiveOwner::Document);
        for (int i = 0; i < text.cellCount(); ++i) {
            EXPECT_EQ(text.cell(i).lineSpacingPreset, v < 20101001 ? 4 : (i == 0 ? 1 : 0)) << v;
            EXPECT_EQ(text.cell(i).lineSpacingValue, v < 20101001 ? 7 : (i == 0 ? 2 : 0)) << v;
        }
    }
}

TEST_F(TextRecordsTest, shortenedCellsReuseTheLastFullFont)
{
    StoredCell first;
    first.fontMark = 0; // no font read yet: keeps the default cell font
    StoredCell a;
    a.font = textFont(QStringLiteral("宋体"), -24);
    StoredCell reuseA;
    reuseA.fontMark = 0;
    StoredCell b;
    b.font = textFont(QStringLiteral("黑体"), -30);
    StoredCell reuseB;
    // Mark 1 also reuses the previous full font, just as mark 0 does. Cells 4 and 5 therefore both
    // get font `b`.
    reuseB.fontMark = 1;
    StoredCell end = lineEnd();
    end.fontMark = 0;

    ScoreText text;
    readInto(text, writeStoredRecord(kCurrent, ArchiveOwner::NoDocument, {first, a, reuseA, b, reuseB, end}), kCurrent,
             ArchiveOwner::NoDocument);
    ASSERT_EQ(text.cellCount(), 6);
    EXPECT_EQ(text.cell(0).font, LogFont::notationDefault());
    EXPECT_EQ(text.cell(1).font, a.font);
    EXPECT_EQ(text.cell(2).font, a.font);
    EXPECT_EQ(text.cell(3).font, b.font);
    EXPECT_EQ(text.cell(4).font, b.font);
    EXPECT_EQ(text.cell(5).font, b.font);
}

// A file read renumbers keys 1..n in cell order, ignoring the stored 9, 3, 9 with its duplicate.
// It also measures and lays out the cells and puts caret and anchor at 0. Here three cells give
// keys 1, 2, 3 and `nextKey` 4.
TEST_F(TextRecordsTest, fileReadRenumbersKeysAndMeasures)
{
    std::vector<StoredCell> cells(3);
    cells[0].key = 9;
    cells[1].key = 3;
    cells[1].text = QStringLiteral("23"); // measured from the display text
    cells[2] = lineEnd();
    cells[2].key = 9;
    ScoreText text;
    readInto(text, writeStoredRecord(kCurrent, ArchiveOwner::Document, cells), kCurrent, ArchiveOwner::Document);
    ASSERT_EQ(text.cellCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(text.cell(i).key, i + 1);
    EXPECT_EQ(text.nextKey(), 4);
    // These sizes are measured from "23" through the fake text services; the stored width and
    // height are not used.
    EXPECT_EQ(text.cell(1).width, 40);
    EXPECT_EQ(text.cell(1).height, 32);
    EXPECT_EQ(text.cell(1).box.left, 60); // laid out after reading
    EXPECT_EQ(text.caret(), 0);
    EXPECT_EQ(text.anchor(), 0);
}

// A snapshot read (`NoDocument`) must restore keys, boxes and sizes exactly as written, without
// renumbering, measuring or layout.
TEST_F(TextRecordsTest, snapshotKeepsKeysBoxesAndSizes)
{
    ScoreText text;
    for (uint16_t code : {0x31, 0x32, 0x33})
        text.typeCode(code, nullptr, 0);
    text.setCaretAndAnchor(1, 1);
    text.keyDelete(46); // keys now 1, 3, 0
    text.cell(0).balance = 30;
    text.cell(0).colour = 0x00FF00FF;
    text.cell(2).columnSpacingPreset = 2;
    text.cell(2).columnSpacingValue = 10;
    text.cell(2).textUnderlines = 3;
    text.cell(2).volume = 100 * 257;
    text.cell(2).transpose = -12;
    text.relayout();

    ArchiveWriter writer(ArchiveOwner::NoDocument);
    text.writeRecord(writer);

    ScoreText restored;
    // The five line ends raise `nextKey` to 6. The restored keys only reach 3, so the key counter
    // must not drop back when the snapshot replaces the cells.
    for (int i = 0; i < 5; ++i)
        restored.appendLineEnd(); // next key 6 before the restore
    ArchiveReader reader(writer.data(), ArchiveOwner::NoDocument);
    restored.readRecord(reader, kCurrent);
    // `writeRecord` output at the current layout is consumed with no bytes left over.
    EXPECT_TRUE(reader.atEnd());

    ASSERT_EQ(restored.cellCount(), text.cellCount());
    for (int i = 0; i < text.cellCount(); ++i) {
        const ScoreCell &a = text.cell(i);
        const ScoreCell &b = restored.cell(i);
        EXPECT_EQ(b.key, a.key);
        EXPECT_EQ(b.box, a.box);
        EXPECT_EQ(b.width, a.width);
        EXPECT_EQ(b.height, a.height);
        EXPECT_EQ(b.codeWord, a.codeWord);
        EXPECT_EQ(b.font, a.font);
        EXPECT_EQ(b.displayText, a.displayText);
        EXPECT_EQ(b.colour, a.colour);
        EXPECT_EQ(b.columnSpacingPreset, a.columnSpacingPreset);
        EXPECT_EQ(b.columnSpacingValue, a.columnSpacingValue);
        EXPECT_EQ(b.textUnderlines, a.textUnderlines);
        EXPECT_EQ(b.volume, a.volume);
        EXPECT_EQ(b.transpose, a.transpose);
        // Cell 0's balance of 30 comes back as 64, so the stored record does not carry balance.
        EXPECT_EQ(b.balance, 64);
    }
    EXPECT_EQ(restored.cell(1).key, 3);
    // `nextKey` is never lowered by a snapshot read. The next test shows it is raised above the
    // restored keys when they are higher.
    EXPECT_EQ(restored.nextKey(), 6);
}

// After restoring ten typed cells into a fresh text whose next key is 1, a newly typed cell gets
// key 11, above every restored key.
TEST_F(TextRecordsTest, snapshotKeysNeverCollideWithNewCells)
{
    ScoreText text;
    for (int i = 0; i < 10; ++i)
        text.typeCode(0x31, nullptr, 0);
    ArchiveWriter writer(ArchiveOwner::NoDocument);
    text.writeRecord(writer);

    ScoreText restored; // next key 1, below the stored keys
    ArchiveReader reader(writer.data(), ArchiveOwner::NoDocument);
    restored.readRecord(reader, kCurrent);
    restored.typeCode(0x32, nullptr, 0);
    EXPECT_EQ(restored.cell(0).key, 11);
}

TEST_F(TextRecordsTest, writingUsesTheCurrentLayoutAndKeepsDistributedLineEnds)
{
    ScoreText text;
    text.typeCode(0x31, nullptr, 0);
    text.setLineEndsOfSelection(true);
    // The line end now carries code word 10. Older layouts would read that back as 11, so writing
    // must use the current layout for it to survive.
    ASSERT_EQ(text.cell(1).codeWord, 10u);
    for (ArchiveOwner owner : {ArchiveOwner::Document, ArchiveOwner::NoDocument}) {
        ArchiveWriter writer(owner);
        text.writeRecord(writer);
        QByteArray data = writer.takeData();
        // The sentinel is produced by a separate writer with the same owner, so its bytes match
        // what `readInto` expects after the record.
        ArchiveWriter sentinel(owner);
        sentinel.writeUInt32(kSentinel);
        data.append(sentinel.data());
        ScoreText back;
        readInto(back, data, kCurrent, owner);
        EXPECT_EQ(glyphsOf(back), glyphsOf(text));
    }
}

// A file read replaces each missing non-notation face with a substitute face. It reports each
// missing face name once, however many cells use it.
TEST_F(TextRecordsTest, missingFaceIsReplacedAndReportedOncePerFace)
{
    services.fonts.missing = {QStringLiteral("NoSuchFace"), QStringLiteral("OtherFace"), QStringLiteral("Melonta9")};
    std::vector<StoredCell> cells(6);
    for (int i = 0; i < 4; ++i)
        cells[static_cast<size_t>(i)].font = textFont(QStringLiteral("NoSuchFace"));
    cells[4].font = textFont(QStringLiteral("OtherFace"));
    cells[5] = lineEnd();
    cells[5].font.setFaceName(QStringLiteral("Melonta9")); // a notation face is never replaced

    ScoreText text;
    readInto(text, writeStoredRecord(kCurrent, ArchiveOwner::Document, cells), kCurrent, ArchiveOwner::Document);
    // "NoSuchFace" appears on four cells but is reported once. "Melonta9" is in the missing list
    // but is neither reported nor replaced.
    EXPECT_EQ(services.fonts.reportCalls, (QStringList{QStringLiteral("NoSuchFace"), QStringLiteral("OtherFace")}));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(text.cell(i).font.faceName(), QStringLiteral("宋体"));
    EXPECT_EQ(text.cell(5).font.faceName(), QStringLiteral("Melonta9"));

    // An undo snapshot keeps the face as it was stored and reports nothing.
    services.fonts.reportCalls.clear();
    ScoreText snapshot;
    readInto(snapshot, writeStoredRecord(kCurrent, ArchiveOwner::NoDocument, cells), kCurrent,
             ArchiveOwner::NoDocument);
    EXPECT_TRUE(services.fonts.reportCalls.isEmpty());
    EXPECT_EQ(snapshot.cell(0).font.faceName(), QStringLiteral("NoSuchFace"));
}

// Every strict prefix of a valid record, in each layout and owner mode, must throw `ArchiveError`
// and leave the existing "5\r" text and caret 1 untouched. This means nothing is applied until the
// whole record has parsed.
TEST_F(TextRecordsTest, truncatedRecordFailsAndLeavesTheTextAsItWas)
{
    StoredCell note;
    note.key = 4;
    for (int32_t v : {20080101, 20120801, kCurrent}) {
        for (ArchiveOwner owner : {ArchiveOwner::Document, ArchiveOwner::NoDocument}) {
            QByteArray data = writeStoredRecord(v, owner, {note, note, lineEnd()});
            // With the sentinel removed, `size` runs from 0 to one byte short of the complete
            // record.
            data.chop(4); // the sentinel
            for (qsizetype size = 0; size < data.size(); ++size) {
                ScoreText text;
                text.typeCode(0x35, nullptr, 0);
                ArchiveReader reader(data.constData(), size, owner);
                EXPECT_THROW(text.readRecord(reader, v), ArchiveError) << v << " size " << size;
                ASSERT_EQ(glyphsOf(text), QStringLiteral("5\r")) << v << " size " << size;
                EXPECT_EQ(text.caret(), 1);
            }
        }
    }
}

TEST_F(TextRecordsTest, cellCountBeyondTheDataIsRefusedBeforeAllocating)
{
    QByteArray data = writeStoredRecord(kCurrent, ArchiveOwner::Document, {lineEnd()});
    for (uint32_t count : {0xFFFFFFFFu, 0x10000000u, 2u}) {
        QByteArray bad = data;
        // Bytes 0 to 3 hold the cell count, least significant byte first. For example, 2 is
        // written as 02 00 00 00.
        for (int i = 0; i < 4; ++i)
            bad[i] = static_cast<char>((count >> (8 * i)) & 0xFF);
        ScoreText text;
        ArchiveReader reader(bad, ArchiveOwner::Document);
        // Huge counts must be rejected from the remaining data size. A count of 2 over one stored
        // cell also runs out and throws.
        EXPECT_THROW(text.readRecord(reader, kCurrent), ArchiveError) << count;
        // A new `ScoreText` holds one cell, and a refused read leaves that count unchanged.
        EXPECT_EQ(text.cellCount(), 1);
    }
}

// A record with no cells, or with one note and no line end, gains a final line end, so `cellCount`
// is the stored count plus one.
TEST_F(TextRecordsTest, recordWithoutFinalLineEndGetsOne)
{
    StoredCell note;
    for (const std::vector<StoredCell> &cells : {std::vector<StoredCell>{}, std::vector<StoredCell>{note}}) {
        ScoreText text;
        readInto(text, writeStoredRecord(kCurrent, ArchiveOwner::Document, cells), kCurrent, ArchiveOwner::Document);
        ASSERT_EQ(text.cellCount(), static_cast<int>(cells.size()) + 1);
        EXPECT_TRUE(text.cell(text.cellCount() - 1).isLineEnd());
        EXPECT_EQ(text.caret(), 0);
        EXPECT_EQ(text.anchor(), 0);
        // The appended line end gets its own key, distinct from the note's. In the empty case it
        // is compared with -1.
        EXPECT_NE(text.cell(text.cellCount() - 1).key, cells.empty() ? -1 : text.cell(0).key);
    }
}

// --- flat cell records ---------------------------------------------------------

ScoreCell richCell()
{
    // Every carried field gets a distinct non-default value, so a wrong offset or a dropped field
    // shows up in the byte checks and round trips.
    ScoreCell c = ScoreCell::makeDefault();
    c.reserved = -7;
    c.colour = 0x00A0B0C0;
    c.box = Box{10, 20, 30, 40};
    c.glyphBox = Box{11, 21, 31, 41};
    c.font = textFont(QStringLiteral("黑体"), -44);
    c.font.italic = 1;
    c.displayText = QStringLiteral("ab");
    c.codeWord = 0x01310041;
    c.column = 5;
    c.row = 6;
    c.width = 33;
    c.height = 44;
    c.lineSpacingPreset = 4;
    c.lineSpacingValue = 9;
    c.columnSpacingPreset = 2;
    c.columnSpacingValue = 12;
    c.textUnderlines = 2;
    c.channel = 9;
    c.program = 19;
    c.volume = 0x6565;
    c.balance = 30;
    c.tempo = 144;
    c.transpose = -5;
    c.legacyValues[0] = 1;
    c.legacyValues[99] = -99;
    c.key = 77;
    return c;
}

TEST_F(TextRecordsTest, flatRecordPutsFieldsAtTheirOffsets)
{
    // The buffer is prefilled with 0xCC, so the zero checks below only pass if the writer actually
    // wrote those bytes.
    std::vector<uint8_t> buffer(FlatCellRecord::kSize, 0xCC);
    FlatCellRecord::write(richCell(), buffer.data());
    // Reads a little-endian 32-bit value at a byte offset in the record.
    auto u32 = [&](int offset) {
        return static_cast<uint32_t>(buffer[offset] | buffer[offset + 1] << 8 | buffer[offset + 2] << 16
                                     | buffer[offset + 3] << 24);
    };
    // Colour is at offset 4, the glyph box left edge (11) at 24, and the font height (-44) at 40.
    EXPECT_EQ(u32(4), 0x00A0B0C0u);
    EXPECT_EQ(u32(24), 11u);
    EXPECT_EQ(static_cast<int32_t>(u32(40)), -44);
    // Display text is UTF-16 little-endian from offset 132: 'a' at 132, 'b' at 134, and the
    // terminator at 136.
    EXPECT_EQ(buffer[132], 'a');
    EXPECT_EQ(buffer[134], 'b');
    EXPECT_EQ(buffer[136], 0);
    // Code word is at 2180, column at 2184, underline count at 2216, and the balance byte at 2224.
    EXPECT_EQ(u32(2180), 0x01310041u);
    EXPECT_EQ(u32(2184), 5u);
    EXPECT_EQ(u32(2216), 2u);
    EXPECT_EQ(buffer[2224], 30);
    EXPECT_EQ(buffer[2227], 0);
    // The legacy values start at 2228 with four bytes each, so index 99 is at 2228 + 396 = 2624.
    EXPECT_EQ(static_cast<int32_t>(u32(2228 + 99 * 4)), -99);
}

TEST_F(TextRecordsTest, flatRecordsRoundTripEveryCarriedField)
{
    ScoreText source;
    source.typeCode(0x31, nullptr, 0);
    source.cell(0) = richCell();
    source.setCaretAndAnchor(0, 1);
    QByteArray block("head");
    // Only the one selected cell is written, and the return value is that count. The record is
    // appended after the existing "head" bytes.
    EXPECT_EQ(source.toFlatRecords(block), 1);
    ASSERT_EQ(block.size(), 4 + FlatCellRecord::kSize); // appended after what was there

    ScoreText target;
    target.typeCode(0x32, nullptr, 0);
    target.typeCode(0x33, nullptr, 0);
    target.setCaretAndAnchor(0, 1); // the selection is replaced
    // The selected "2" is replaced by the copied cell. `glyphsOf` then shows glyph 0x41, the
    // untouched "3", and the line end.
    target.insertFlatRecords(block.mid(4), 1);
    target.relayout();
    ASSERT_EQ(glyphsOf(target), QString(QChar(0x41)) + QStringLiteral("3\r"));
    const ScoreCell &c = target.cell(0);
    const ScoreCell expected = richCell();
    EXPECT_EQ(c.reserved, expected.reserved);
    EXPECT_EQ(c.colour, expected.colour);
    EXPECT_EQ(c.font, expected.font);
    EXPECT_EQ(c.displayText, expected.displayText);
    EXPECT_EQ(c.codeWord, expected.codeWord);
    EXPECT_EQ(c.width, expected.width);
    EXPECT_EQ(c.height, expected.height);
    EXPECT_EQ(c.lineSpacingPreset, expected.lineSpacingPreset);
    EXPECT_EQ(c.lineSpacingValue, expected.lineSpacingValue);
    EXPECT_EQ(c.columnSpacingPreset, expected.columnSpacingPreset);
    EXPECT_EQ(c.columnSpacingValue, expected.columnSpacingValue);
    EXPECT_EQ(c.textUnderlines, expected.textUnderlines);
    EXPECT_EQ(c.channel, expected.channel);
    EXPECT_EQ(c.program, expected.program);
    EXPECT_EQ(c.volume, expected.volume);
    EXPECT_EQ(c.balance, 30); // the flat record carries the balance
    EXPECT_EQ(c.tempo, expected.tempo);
    EXPECT_EQ(c.transpose, expected.transpose);
    EXPECT_EQ(c.legacyValues, expected.legacyValues);
    EXPECT_EQ(c.key, 3); // a new key, not the copied cell's
    EXPECT_EQ(c.row, 1); // from the layout, not from the record
    // After insertion, caret and anchor both sit just past the inserted cell, leaving no
    // selection.
    EXPECT_EQ(target.caret(), 1);
    EXPECT_EQ(target.anchor(), 1);
}

// The text field spans offsets 132 to 2179, which is 2048 bytes or 1024 UTF-16 units. That leaves
// room for 1023 units plus a terminator, so 1500 units are cut to 1023 and the last unit (bytes
// 2178 and 2179) is zero.
TEST_F(TextRecordsTest, flatRecordCutsLongTextAt1023Units)
{
    ScoreCell cell = richCell();
    cell.displayText = QString(1500, QChar(0x8B01));
    std::vector<uint8_t> buffer(FlatCellRecord::kSize);
    FlatCellRecord::write(cell, buffer.data());
    EXPECT_EQ(buffer[132 + 2046], 0);
    EXPECT_EQ(buffer[132 + 2047], 0);
    ScoreCell back;
    FlatCellRecord::read(buffer.data(), back);
    EXPECT_EQ(back.displayText.size(), 1023);

    // A record whose text field lacks the terminator is still read within it.
    for (int i = 0; i < 1024; ++i) {
        // All 1024 units are set to 'A' with no terminator. The reader still stops at 1023, and
        // the code word at 2180 reads back intact, so reading never runs past the field.
        buffer[132 + 2 * i] = 0x41;
        buffer[133 + 2 * i] = 0;
    }
    FlatCellRecord::read(buffer.data(), back);
    EXPECT_EQ(back.displayText.size(), 1023);
    EXPECT_EQ(back.codeWord, 0x01310041u);
}

// Three cases must all throw `ArchiveError` and keep "1\r" with a one-cell selection: a block one
// byte short of a record, a count of 2 with data for one record, and a negative count.
TEST_F(TextRecordsTest, truncatedFlatRecordsLeaveTheTextIntact)
{
    ScoreText text;
    text.typeCode(0x31, nullptr, 0);
    text.setCaretAndAnchor(0, 1);
    QByteArray block;
    text.toFlatRecords(block);
    const struct {
        qsizetype size;
        int count;
    } cases[] = {{FlatCellRecord::kSize - 1, 1}, {FlatCellRecord::kSize, 2}, {FlatCellRecord::kSize, -1}};
    for (const auto &c : cases) {
        EXPECT_THROW(text.insertFlatRecords(block.left(c.size), c.count), ArchiveError) << c.count;
        EXPECT_EQ(glyphsOf(text), QStringLiteral("1\r"));
        EXPECT_EQ(text.selectionLength(), 1);
    }
}

} // namespace
