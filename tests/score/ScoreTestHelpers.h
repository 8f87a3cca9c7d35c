#pragma once
// Shared by the score tests: a writer for document records in the layouts
// of older program versions, a document filled with cells, parts and
// pictures of many kinds, and a field-by-field comparison of documents.

#include "OldRecordWriter.h"

#include "document/Archive.h"
#include "document/ScoreText.h"
#include "parts/PartList.h"
#include "parts/PictureStore.h"
#include "parts/ScorePart.h"
#include "score/CMelontaDoc.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>
#include <vector>

namespace melonta::testing {

// --- records of older versions ----------------------------------------------

// A cell with a value other than the reader's default in most fields.
struct OldCell : OldCellRecord {
    OldCell()
    {
        codeWord = 0x4E01;
        text = QStringLiteral("\u4E01");
        linePreset = 1;
        lineValue = 9;
        key = 77;
        channel = 3;
        program = 41;
        volume = 1000;
        tempo = 96;
        transpose = -2;
    }
};

struct OldPart {
    Box rect{100, 120, 300, 160};
    uint32_t style = 0x4000 | 0x400 | 0x12;
    uint32_t lineColour = 0x112233;
    uint32_t textColour = 0x445566;
    int32_t kind = 958;
    LogFont font = LogFont::notationDefault();
    QString text = QStringLiteral("文字");
    int32_t lineWidth = 3;
    int32_t reservedWord = 5;
    int32_t anchorMode = 2;
};

struct OldPicture {
    int32_t key = 1;
    QByteArray bytes;
};

struct OldDocument {
    int32_t version = DocumentVersion::Current; // for unstamped files: the page width
    CMelontaDoc::ReservedEntry reserved[CMelontaDoc::kReservedEntries];
    int16_t paperSize = 9, orientation = 1, paperSource = 7;
    int32_t pageWidth = 840, pageHeight = 1188;
    Box margins{40, 50, 40, 50};
    OldTextHeader text{Box{60, 70, 820, 1158}, 0, Box{40, 50, 40, 50}, 6, 3};
    std::vector<OldCellRecord> cells;
    std::vector<OldPart> parts;
    std::vector<OldPicture> pictures;
};

inline void writeOldPart(ArchiveWriter &w, const OldPart &p, int32_t v)
{
    w.writeBox(p.rect);
    w.writeUInt32(p.style);
    w.writeUInt32(p.lineColour);
    w.writeUInt32(p.textColour);
    w.writeBytes(QByteArray(16, 'A').constData(), 16);
    w.writeInt32(p.kind);
    w.writeLogFont(p.font);
    w.writeBytes(QByteArray(16, 'B').constData(), 16);
    w.writeString(p.text);
    w.writeInt32(p.lineWidth);
    w.writeInt32(p.reservedWord);
    if (v >= 20101007)
        w.writeInt32(p.anchorMode);
}

// The document record as a program of version d.version wrote it (for
// d.version < 20090501 the file has no stamp and begins with the width).
inline QByteArray writeOldRecord(const OldDocument &d)
{
    const int32_t v = d.version;
    ArchiveWriter w(ArchiveOwner::Document);
    if (v >= 20090501) {
        w.writeInt32(v);
        for (const auto &e : d.reserved) {
            w.writeInt32(e.int32);
            w.writeInt16(e.int16);
            w.writeUInt8(e.uint8);
            w.writeString(e.string);
        }
        w.writeInt16(d.paperSize);
        w.writeInt16(d.orientation);
        w.writeInt16(d.paperSource);
    }
    w.writeInt32(d.pageWidth);
    w.writeInt32(d.pageHeight);
    w.writeBox(d.margins);

    writeOldTextRecord(w, v, d.text, d.cells);

    w.writeUInt32(static_cast<uint32_t>(d.parts.size()));
    for (const OldPart &p : d.parts)
        writeOldPart(w, p, v);

    if (v >= 20120601) {
        w.writeUInt32(static_cast<uint32_t>(d.pictures.size()));
        for (const OldPicture &pic : d.pictures) {
            w.writeInt32(pic.key);
            w.writeInt32(static_cast<int32_t>(pic.bytes.size()));
            w.writeBytes(pic.bytes.constData(), pic.bytes.size());
        }
    }
    return w.takeData();
}

// --- a document with a bit of everything ---------------------------------------

inline LogFont textFont(const QString &face, int32_t height, int32_t weight, uint8_t italic)
{
    LogFont f;
    f.height = height;
    f.weight = weight;
    f.italic = italic;
    f.charSet = 134;
    f.setFaceName(face);
    return f;
}

// Cells: notation glyphs with key/mode bits, text in two faces, a
// distributed line end, a line end, a tab, a surrogate pair and a lone
// surrogate; every stored attribute given a distinct value. Parts of line,
// text, glyph, vertical and picture kinds with two pictures, one of them
// shared and one unused.
inline void fillDocument(CMelontaDoc &doc)
{
    ScoreText &text = doc.text();
    const LogFont notation = LogFont::notationDefault();
    const LogFont song = textFont(QStringLiteral("宋体"), -40, 400, 0);
    const LogFont bold = textFont(QStringLiteral("DejaVu Sans"), -28, 700, 1);
    struct Item {
        uint32_t code;
        const LogFont *font;
        uint32_t colour;
    };
    const Item items[] = {
        {0x01024E01, &notation, 0},
        {0x0203401A, &notation, 0x0000FF},
        {'A', &song, 0x00FF00},
        {0x4E2D, &bold, 0xFF0000},
        {GlyphCode::Tab, &song, 0},
        {GlyphCode::DistributedLineEnd, &song, 0},
        {0x9001, &notation, 0x123456},
        {GlyphCode::LineEnd, &notation, 0},
        {0xD834, &song, 0},
        {0x0405, &notation, 0},
        {'z', &bold, 0},
    };
    for (const Item &item : items)
        text.insertCode(item.code, item.font, item.colour);
    text.relayout();
    for (int i = 0; i < text.cellCount(); ++i) {
        ScoreCell &c = text.cell(i);
        c.reserved = i * 3;
        c.columnSpacingPreset = i % 3;
        c.columnSpacingValue = i % 5;
        c.lineSpacingPreset = i % 4 == 0 ? -1 : i % 4;
        c.lineSpacingValue = 4 + i % 6;
        c.textUnderlines = i % 2;
        c.channel = static_cast<uint8_t>(i % 16);
        c.program = static_cast<uint8_t>(i * 7);
        c.volume = static_cast<uint16_t>(30000 + i);
        c.balance = 30;
        c.tempo = static_cast<uint8_t>(60 + i);
        c.transpose = static_cast<int8_t>(i - 5);
    }
    // A surrogate pair and a lone high surrogate in display texts.
    text.cell(2).displayText = QStringLiteral("A") + QString::fromUcs4(U"\U0001D11E");
    text.cell(8).displayText = QString(QChar(0xD834));
    for (int i = 0; i < text.cellCount(); ++i)
        text.measureCell(text.cell(i));
    text.relayout();

    PartList &parts = doc.parts();
    PictureStore &pictures = doc.pictures();
    const int32_t used = pictures.addBytes(QByteArray("\x89PNG\r\n\x1a\n fake picture bytes", 28));
    pictures.addBytes(QByteArray("unused picture"));
    for (int32_t kind : {179, 958, 926, 36754, 1348, 0x9001, 959, 959}) {
        ScorePart p = ScorePart::create(kind);
        p.rect = Box{40 + kind % 97, 60 + kind % 53, 200 + kind % 31, 150 + kind % 29};
        p.lineColour = static_cast<uint32_t>(kind * 13);
        p.anchorMode = kind % 11;
        p.reservedA[3] = 0xAB;
        p.reservedB[15] = 0xCD;
        p.reservedWord = kind;
        if (p.isPicture())
            p.setPictureKey(used);
        else
            p.textColour = static_cast<uint32_t>(kind * 17);
        p.setBit(0x20000, kind == 958); // page template
        p.setBit(0x100, kind == 926); // locked
        parts.add(p);
    }
    parts.clearSelection();
    doc.setPrinterSettings(8, 2, 4);
}

inline void expectSameFont(const LogFont &a, const LogFont &b)
{
    EXPECT_TRUE(a == b) << a.faceName().toStdString() << " vs " << b.faceName().toStdString();
}

struct CompareOptions {
    bool keysRenumbered = false; // after a file read keys are 1..N
    bool balanceReset = true; // read cells come back with balance 64
};

// Everything the record carries, field by field.
inline void expectSameDocument(const CMelontaDoc &expected, const CMelontaDoc &actual, CompareOptions o = {})
{
    EXPECT_EQ(actual.pageWidth(), expected.pageWidth());
    EXPECT_EQ(actual.pageHeight(), expected.pageHeight());
    EXPECT_EQ(actual.margins(), expected.margins());
    EXPECT_EQ(actual.paperSize(), expected.paperSize());
    EXPECT_EQ(actual.orientation(), expected.orientation());
    EXPECT_EQ(actual.paperSource(), expected.paperSource());
    EXPECT_TRUE(actual.reservedEntries() == expected.reservedEntries());

    const ScoreText &a = actual.text();
    const ScoreText &e = expected.text();
    EXPECT_EQ(a.textRectangle(), e.textRectangle());
    EXPECT_EQ(a.margins(), e.margins());
    EXPECT_EQ(a.reserved(), e.reserved());
    EXPECT_EQ(a.defaultLineSpacingPreset(), e.defaultLineSpacingPreset());
    EXPECT_EQ(a.defaultLineSpacingValue(), e.defaultLineSpacingValue());
    ASSERT_EQ(a.cellCount(), e.cellCount());
    for (int i = 0; i < a.cellCount(); ++i) {
        SCOPED_TRACE("cell " + std::to_string(i));
        const ScoreCell &x = a.cell(i);
        const ScoreCell &y = e.cell(i);
        EXPECT_EQ(x.codeWord, y.codeWord);
        expectSameFont(x.font, y.font);
        EXPECT_EQ(x.displayText, y.displayText);
        EXPECT_EQ(x.reserved, y.reserved);
        EXPECT_EQ(x.colour, y.colour);
        EXPECT_EQ(x.box, y.box);
        EXPECT_EQ(x.width, y.width);
        EXPECT_EQ(x.height, y.height);
        EXPECT_EQ(x.columnSpacingPreset, y.columnSpacingPreset);
        EXPECT_EQ(x.lineSpacingPreset, y.lineSpacingPreset);
        EXPECT_EQ(x.columnSpacingValue, y.columnSpacingValue);
        EXPECT_EQ(x.lineSpacingValue, y.lineSpacingValue);
        EXPECT_EQ(x.key, o.keysRenumbered ? i + 1 : y.key);
        EXPECT_EQ(x.textUnderlines, y.textUnderlines);
        EXPECT_EQ(x.channel, y.channel);
        EXPECT_EQ(x.program, y.program);
        EXPECT_EQ(x.volume, y.volume);
        EXPECT_EQ(x.balance, o.balanceReset ? 64 : y.balance);
        EXPECT_EQ(x.tempo, y.tempo);
        EXPECT_EQ(x.transpose, y.transpose);
    }

    const PartList &pa = actual.parts();
    const PartList &pe = expected.parts();
    ASSERT_EQ(pa.count(), pe.count());
    for (int i = 0; i < pa.count(); ++i) {
        SCOPED_TRACE("part " + std::to_string(i));
        const ScorePart &x = pa.at(i);
        const ScorePart &y = pe.at(i);
        EXPECT_EQ(x.rect, y.rect);
        EXPECT_EQ(x.style, y.style & ~0x12u);
        EXPECT_EQ(x.lineColour, y.lineColour);
        EXPECT_EQ(x.textColour, y.textColour);
        EXPECT_TRUE(x.reservedA == y.reservedA);
        EXPECT_EQ(x.kind, y.kind);
        expectSameFont(x.font, y.font);
        EXPECT_TRUE(x.reservedB == y.reservedB);
        EXPECT_EQ(x.text, y.text);
        EXPECT_EQ(x.lineWidth, y.lineWidth);
        EXPECT_EQ(x.reservedWord, y.reservedWord);
        EXPECT_EQ(x.anchorMode, y.anchorMode);
    }
}

} // namespace melonta::testing
