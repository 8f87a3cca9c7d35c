// New parts from the kind catalogue, the flat clipboard record and the part
// record of every file version.

#include "PartTestHelpers.h"

#include "document/Archive.h"
#include "document/ByteOrder.h"
#include "document/TextServices.h"
#include "parts/PartKinds.h"
#include "parts/PartStyle.h"
#include "parts/ScorePart.h"

#include <gtest/gtest.h>

using namespace melonta;
using namespace melonta::testing;

namespace {

struct KindCase {
    int32_t kind;
    uint32_t capabilities;
    QString text;
    bool noteFont;
    int32_t lineWidth;
};

QString units(std::initializer_list<char16_t> u)
{
    QString s;
    for (char16_t c : u)
        s.append(QChar(c));
    return s;
}

} // namespace

TEST(ScorePartCatalogue, newPartsStartFromTheirKindEntry)
{
    ScopedPartSettings settings;
    using namespace PartStyle;
    const KindCase cases[] = {
        {179, HasLine, {}, true, 2},
        {36747, HasLine, {}, true, 2},
        {927, HasLine | HasText, QStringLiteral(" 1."), false, 2},
        {36740, HasLine | HasText, QStringLiteral(" 3 "), false, 2},
        {957, HasLine | HasText, {}, false, 2},
        {961, HasLine | HasText, QStringLiteral("3/4"), false, 2},
        {36755, HasText, QStringLiteral("文字"), false, 2},
        {36754, HasText | Vertical, QStringLiteral("文字"), false, 2},
        {959, HasPicture | FixedText, QStringLiteral("C:\\PIC01.jpg"), false, 2},
        {947, HasSymbolText, units({0x4201, 0x4202}), true, 2},
        {4095, HasSymbolText, units({0x4002, 0x4003}), true, 2},
        {36752, HasSymbolText | Vertical, units({0x9001, 0x9002, 0x9003}), true, 2},
        {36753, HasSymbolText, units({0x9001, 0x9102, 0x9103}), true, 2},
        {1358, HasLine | HasSymbolText | FixedText, units({1358}), true, 8},
        {1386, HasLine | HasSymbolText | FixedText, units({1386}), true, 8},
        {0x4321, HasSymbolText, units({0x4321}), true, 2},
        // Only the low 16 bits of a kind name it.
        {0x10000 + 958, HasText, QStringLiteral("文字"), false, 2},
    };
    for (const KindCase &c : cases) {
        SCOPED_TRACE(c.kind);
        const ScorePart p = ScorePart::create(c.kind);
        EXPECT_EQ(p.style, SelectedBits | FrontLayer | c.capabilities);
        EXPECT_EQ(p.rect, (Box{40, 40, 80, 80}));
        EXPECT_EQ(p.text, c.text);
        EXPECT_EQ(p.font, c.noteFont ? settings.m_note : settings.m_text);
        EXPECT_EQ(p.lineWidth, c.lineWidth);
        EXPECT_EQ(p.lineColour, 0u);
        EXPECT_EQ(p.textColour, 0u);
        EXPECT_EQ(p.anchorMode, 6);
        for (int32_t k : p.anchorKeys)
            EXPECT_EQ(k, 0);
    }
}

TEST(ScorePartCatalogue, newPartTakesRememberedAnchorModeOfItsKind)
{
    ScopedPartSettings settings;
    settings.modes[959] = 3;
    EXPECT_EQ(ScorePart::create(959).anchorMode, 3);
    EXPECT_EQ(ScorePart::create(958).anchorMode, 6);
}

TEST(ScorePartCatalogue, anchorSettingNamesAreEightUpperCaseHexDigits)
{
    EXPECT_EQ(anchorModeSettingName(959), QStringLiteral("BOX000003BF"));
    EXPECT_EQ(anchorModeSettingName(0x8F8B), QStringLiteral("BOX00008F8B"));
    const auto &firstRun = firstRunAnchorModes();
    EXPECT_EQ(firstRun.size(), 23u + 12u);
    int sevens = 0;
    for (auto [kind, mode] : firstRun)
        if (kind >= 0x8F80 && kind <= 0x8F8B && mode == 7)
            ++sevens;
    EXPECT_EQ(sevens, 12);
}

TEST(ScorePartCatalogue, defaultSettingsAnswerSixForUnknownKinds)
{
    PartSettings &s = PartSettings::current();
    EXPECT_EQ(s.defaultAnchorMode(0x1234), 6);
    s.setDefaultAnchorMode(0x1234, 9);
    EXPECT_EQ(s.defaultAnchorMode(0x1234), 9);
    EXPECT_TRUE(isNotationFace(s.defaultPartNoteFont()));
    EXPECT_LT(s.defaultPartTextFont().height, 0);
}

namespace {

ScorePart filledPart()
{
    ScorePart p;
    p.style = 0x12 | PartStyle::Locked | PartStyle::PageTemplate | PartStyle::BackLayer;
    p.rect = {-5, 100, 300, 4000};
    p.text = QStringLiteral("第 p% 页");
    for (int i = 0; i < 16; ++i) {
        p.reservedA[i] = static_cast<uint8_t>(i + 1);
        p.reservedB[i] = static_cast<uint8_t>(0xF0 + i);
    }
    p.font.height = -33;
    p.font.weight = 700;
    p.font.italic = 1;
    p.font.setFaceName(QStringLiteral("Melonta2"));
    p.kind = 36755;
    p.lineWidth = 7;
    p.lineColour = 0x00112233;
    p.textColour = 0x00445566;
    p.reservedWord = -9;
    p.anchorMode = 10;
    p.anchorKeys.fill(4);
    return p;
}

void expectSameStoredFields(const ScorePart &a, const ScorePart &b)
{
    EXPECT_EQ(a.rect, b.rect);
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.reservedA, b.reservedA);
    EXPECT_EQ(a.reservedB, b.reservedB);
    EXPECT_EQ(a.font, b.font);
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.lineWidth, b.lineWidth);
    EXPECT_EQ(a.lineColour, b.lineColour);
    EXPECT_EQ(a.textColour, b.textColour);
    EXPECT_EQ(a.reservedWord, b.reservedWord);
    EXPECT_EQ(a.anchorMode, b.anchorMode);
}

} // namespace

TEST(ScorePartFlat, fieldsSitAtTheirOffsets)
{
    const ScorePart p = filledPart();
    const QByteArray flat = p.toFlat();
    ASSERT_EQ(flat.size(), 2216);
    const auto *d = reinterpret_cast<const uint8_t *>(flat.constData());
    EXPECT_EQ(getLE<uint32_t>(d + 0), p.style);
    EXPECT_EQ(getLE<int32_t>(d + 4), -5);
    EXPECT_EQ(getLE<int32_t>(d + 16), 4000);
    EXPECT_EQ(getLE<uint16_t>(d + 20), u'第');
    EXPECT_EQ(getLE<uint16_t>(d + 20 + 2 * 6), 0); // NUL after six characters
    EXPECT_EQ(d[2068], 1);
    EXPECT_EQ(d[2084], 0xF0);
    EXPECT_EQ(getLE<int32_t>(d + 2100), -33);
    EXPECT_EQ(getLE<uint16_t>(d + 2100 + 28), u'M');
    EXPECT_EQ(getLE<int32_t>(d + 2192), 36755);
    EXPECT_EQ(getLE<int32_t>(d + 2196), 7);
    EXPECT_EQ(getLE<uint32_t>(d + 2200), 0x00112233u);
    EXPECT_EQ(getLE<uint32_t>(d + 2204), 0x00445566u);
    EXPECT_EQ(getLE<int32_t>(d + 2208), -9);
    EXPECT_EQ(getLE<int32_t>(d + 2212), 10);

    const ScorePart back = ScorePart::fromFlat(d);
    expectSameStoredFields(back, p);
    EXPECT_EQ(back.style, p.style); // the clipboard keeps the selection bits
    for (int32_t k : back.anchorKeys)
        EXPECT_EQ(k, 0);
}

TEST(ScorePartFlat, longTextIsCutToTheFieldWithoutOverrunning)
{
    struct Case {
        QString text;
        qsizetype expectedLength;
    };
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8E\xB5"); // a surrogate pair
    const Case cases[] = {
        {QString(1023, QLatin1Char('a')), 1023},
        {QString(1024, QLatin1Char('b')), 1023},
        {QString(5000, QLatin1Char('c')), 1023},
        // The cut never leaves half of a surrogate pair.
        {QString(1022, QLatin1Char('d')) + emoji, 1022},
    };
    for (const Case &c : cases) {
        ScorePart p = filledPart();
        p.text = c.text;
        // Guard bytes on both sides catch a write outside the record.
        QByteArray buffer(2216 + 64, '\x5A');
        p.writeFlat(reinterpret_cast<uint8_t *>(buffer.data()) + 32);
        for (int i = 0; i < 32; ++i) {
            ASSERT_EQ(buffer.at(i), '\x5A');
            ASSERT_EQ(buffer.at(32 + 2216 + i), '\x5A');
        }
        const auto *d = reinterpret_cast<const uint8_t *>(buffer.constData()) + 32;
        const ScorePart back = ScorePart::fromFlat(d);
        EXPECT_EQ(back.text, c.text.left(c.expectedLength));
        EXPECT_EQ(back.kind, p.kind); // fields after the text are intact
    }
}

TEST(ScorePartFlat, recordWithoutTerminatorReadsWithinItsField)
{
    QByteArray flat = filledPart().toFlat();
    for (int i = 0; i < 1024; ++i) {
        flat[20 + 2 * i] = 'x';
        flat[21 + 2 * i] = 0;
    }
    const ScorePart back = ScorePart::fromFlat(reinterpret_cast<const uint8_t *>(flat.constData()));
    EXPECT_EQ(back.text.size(), 1024);
    EXPECT_EQ(back.kind, 36755);
}

namespace {

// Writes a part record as files of the given version hold it.
void writeOldRecord(ArchiveWriter &w, const ScorePart &p, bool withAnchorMode)
{
    for (int32_t v : {p.rect.left, p.rect.top, p.rect.right, p.rect.bottom})
        w.writeInt32(v);
    w.writeUInt32(p.style);
    w.writeUInt32(p.lineColour);
    w.writeUInt32(p.textColour);
    w.writeBytes(p.reservedA.data(), 16);
    w.writeInt32(p.kind);
    w.writeLogFont(p.font);
    w.writeBytes(p.reservedB.data(), 16);
    w.writeString(p.text);
    w.writeInt32(p.lineWidth);
    w.writeInt32(p.reservedWord);
    if (withAnchorMode)
        w.writeInt32(p.anchorMode);
}

} // namespace

TEST(ScorePartRecord, currentRecordRoundTripsAndClearsOnlySelectionBits)
{
    const ScorePart p = filledPart();
    ArchiveWriter w(ArchiveOwner::Document);
    p.writeRecord(w);
    ArchiveReader r(w.data(), ArchiveOwner::Document);
    ScorePart back;
    back.readRecord(r, PartRecordVersion::Current);
    EXPECT_TRUE(r.atEnd());
    expectSameStoredFields(back, p);
    EXPECT_EQ(back.style, PartStyle::Locked | PartStyle::PageTemplate | PartStyle::BackLayer);
}

TEST(ScorePartRecord, versionBoundaryOfAnchorMode)
{
    ScopedPartSettings settings;
    settings.modes[36755] = 2;
    ScorePart first = filledPart();
    ScorePart second = filledPart();
    second.text = QStringLiteral("second");
    second.anchorMode = 9;

    struct Case {
        int32_t version;
        ArchiveOwner owner;
        int32_t expectedMode;
    };
    const Case cases[] = {
        {20101006, ArchiveOwner::Document, 2}, // no field: the kind's remembered mode
        {20101006, ArchiveOwner::NoDocument, 0}, // snapshots never consult settings
        {20101007, ArchiveOwner::Document, 10}, // the stored field
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        const bool stored = c.version >= 20101007;
        ArchiveWriter w(c.owner);
        writeOldRecord(w, first, stored);
        writeOldRecord(w, second, stored);
        ArchiveReader r(w.data(), c.owner);
        ScorePart a;
        ScorePart b;
        a.readRecord(r, c.version);
        b.readRecord(r, c.version);
        EXPECT_TRUE(r.atEnd());
        EXPECT_EQ(a.anchorMode, c.expectedMode);
        EXPECT_EQ(b.text, QStringLiteral("second")); // the next record starts right after
        EXPECT_EQ(b.lineWidth, 7);
    }
}

TEST(ScorePartRecord, truncatedRecordThrows)
{
    ArchiveWriter w(ArchiveOwner::Document);
    filledPart().writeRecord(w);
    const QByteArray full = w.data();
    for (qsizetype cut : {qsizetype(0), qsizetype(10), qsizetype(150), full.size() - 1}) {
        ArchiveReader r(full.left(cut), ArchiveOwner::Document);
        ScorePart p;
        EXPECT_THROW(p.readRecord(r, PartRecordVersion::Current), ArchiveError) << cut;
    }
}

namespace {

class FixedMeasurer final : public TextMeasurer {
public:
    QSize measure(const LogFont &, const QString &text) const override
    {
        return QSize(10 * static_cast<int>(text.size()), 30);
    }
    int averageCharWidth(const LogFont &) const override { return 10; }
};

} // namespace

TEST(ScorePartFitToText, zeroEdgesComeFromTheTextSize)
{
    FixedMeasurer measurer;
    TextServices::setMeasurer(&measurer);
    struct Case {
        Box given;
        Box expected;
    };
    const Case cases[] = {
        {{100, 200, 0, 0}, {100, 200, 140, 230}}, // right and bottom from the size
        {{0, 200, 500, 0}, {460, 200, 500, 230}}, // left from the right edge
        {{100, 0, 0, 300}, {100, 270, 140, 300}}, // top from the bottom edge
        {{1, 2, 3, 4}, {1, 2, 3, 4}}, // nothing zero: kept
    };
    for (const Case &c : cases) {
        ScorePart p;
        p.text = QStringLiteral("abcd");
        p.fitToText(c.given);
        EXPECT_EQ(p.rect, c.expected);
    }
    TextServices::setMeasurer(nullptr);
}
