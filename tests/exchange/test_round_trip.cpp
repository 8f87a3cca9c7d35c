// Round trip: a jianpu score exported to MusicXML and imported again gives
// the same notes (pitch, length, octave dots, accidentals, bar lines,
// repeats, lyrics) and plays the same: the schedule of the re-imported score
// equals the original's, action for action.
#include "ExchangeFixture.h"

#include "exchange/MusicXmlExport.h"
#include "exchange/MusicXmlImport.h"
#include "parts/NoteAnchoring.h"

#include <QTemporaryDir>

using namespace melonta;
using namespace melonta::testing;

namespace {

class RoundTrip : public ExchangeTest {
protected:
    // Exports `doc` as `suffix`, imports it into a fresh score that is saved
    // and opened again, and compares.
    void check(CMelontaDoc &doc, const char *suffix = ".musicxml")
    {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString xml = dir.filePath(QStringLiteral("score") + QLatin1String(suffix));
        QString error;
        ASSERT_TRUE(exchange::exportMusicXml(doc, xml, &error)) << error.toStdString();
        CMelontaDoc imported;
        QStringList warnings;
        ASSERT_TRUE(exchange::importMusicXml(xml, 1, imported, &error, &warnings)) << error.toStdString();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
        const QString mlo = dir.filePath(QStringLiteral("again.mlo"));
        ASSERT_TRUE(imported.saveDocument(mlo));
        CMelontaDoc reopened;
        ASSERT_TRUE(reopened.openDocument(mlo));

        const auto glyphs = exchange::JianpuGlyphs::fromServices();
        const exchange::Score before = exchange::readJianpu(doc, glyphs);
        const exchange::Score after = exchange::readJianpu(reopened, glyphs);
        EXPECT_EQ(describe(after), describe(before));
        EXPECT_EQ(after.key.normalised(), before.key.normalised());
        EXPECT_EQ(after.time.value_or(exchange::TimeSignature{}), before.time.value_or(exchange::TimeSignature{}));
        EXPECT_EQ(after.title, before.title);
        EXPECT_EQ(after.composer, before.composer);
        EXPECT_TRUE(performed(reopened) == performed(doc)) << "the schedules differ";
    }
};

} // namespace

TEST_F(RoundTrip, everyExampleScore)
{
    const QDir examples(QStringLiteral(MELONTA_EXAMPLES_DIR));
    const QStringList files = examples.entryList({QStringLiteral("*.mlo")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        CMelontaDoc doc;
        ASSERT_TRUE(doc.openDocument(examples.filePath(name)));
        check(doc);
    }
}

// Every note value with and without a dot, every octave the keyboard types,
// both accidentals and rests, in quarter to sixty-fourth modes.
TEST_F(RoundTrip, everyDurationDotOctaveAndAccidental)
{
    const struct {
        const char *keyLine;
        std::vector<std::pair<int, const char *>> pieces;
    } scores[] = {
        {"1=C  4/4", {{0, "1 - - - / 2 - - / 3 - / 4. "}, {1, "5 / "}, {0, "0 0 0 0 |"}}},
        {"1=F  2/4",
         {{1, "12 34 / 5.6 "},
          {2, "1.2 / "},
          {2, "1234 5678 / "},
          {3, "12345678 "},
          {4, "1234"},
          {3, "5.6"},
          {0, " |"}}},
        {"1=bB  4/4", {{0, "a s A S / q w Q W / #1 b3 #a bQ / 0 "}, {1, "00 "}, {2, "0000 "}, {3, "00000000 |"}}},
        {"1=D  3/4", {{0, "5 - - / - "}, {1, "12 "}, {0, "3 / "}, {1, "- "}, {1, "3 "}, {0, "- |"}}},
        {"1=A  6/8", {{1, "[ 1 2 3 4 5 6 ] 7 6 5 4 3 2 ? 1 - - \\ 1 - - "}, {0, "- |"}}},
    };
    for (const auto &s : scores) {
        SCOPED_TRACE(s.keyLine);
        CMelontaDoc doc;
        Typist t(doc);
        t.keyLine(QString::fromUtf8(s.keyLine));
        for (const auto &[mode, keys] : s.pieces)
            t.type(mode, QString::fromUtf8(keys));
        check(doc);
    }
}

TEST_F(RoundTrip, threeOctaveDotsLyricsAndTheCompressedContainer)
{
    const auto glyphs = exchange::JianpuGlyphs::fromServices();
    const uint32_t high = glyphs.note(5, 3, 0);
    const uint32_t low = glyphs.note(2, -3, 1);
    ASSERT_NE(high, 0u);
    ASSERT_NE(low, 0u);
    CMelontaDoc doc;
    Typist t(doc);
    t.keyLine(QStringLiteral("1=E  2/4"))
        .glyph(high)
        .type(0, QStringLiteral(" "))
        .glyph(low)
        .type(1, QStringLiteral("3 / 1 2 3 4 |\r"));
    t.typeText(QStringLiteral("啊 咿 呀  Tra-la la ho"));
    check(doc, ".mxl");
}

// Three eighths under a "3" arc sound as a triplet in staff notation
// (time-modification 3:2) and come back as eighths under an arc.
TEST_F(RoundTrip, tripletsUnderAThreeArc)
{
    CMelontaDoc doc;
    Typist t(doc);
    t.keyLine(QStringLiteral("1=C  2/4"))
        .type(0, QStringLiteral("1 "))
        .type(1, QStringLiteral("123"))
        .type(0, QStringLiteral(" / 5 - |"));
    ScoreText &text = doc.text();
    const Box a = text.cell(2).box;
    const Box b = text.cell(4).box;
    ScorePart arc = ScorePart::create(PartKind::TupletArch);
    arc.rect = Box{(a.left + a.right) / 2 - 2, a.top - 13, (b.left + b.right) / 2 + 3, a.top + 1};
    arc.anchorMode = AnchorMode::BottomLeftAndRight;
    doc.parts().add(arc);
    doc.parts().clearSelection();
    NoteAnchoring::attachToCells(doc.parts(), text, false);

    const QByteArray xml = exchange::writeMusicXml(exchange::readJianpu(doc, exchange::JianpuGlyphs::fromServices()));
    EXPECT_EQ(xml.count("<actual-notes>3</actual-notes>"), 3);
    EXPECT_EQ(xml.count("<duration>32</duration>"), 3);
    EXPECT_EQ(xml.count("<tuplet type="), 2);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("triplet.musicxml"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(xml);
    out.close();
    if (const Validation v = validateMusicXml(file); v.ran)
        EXPECT_TRUE(v.valid) << v.output.toStdString();

    check(doc);
    exchange::Score score;
    QString error;
    ASSERT_TRUE(exchange::readMusicXml(xml, 1, &score, &error));
    CMelontaDoc imported;
    exchange::writeJianpu(score, imported, nullptr);
    int arcs = 0;
    for (int i = 0; i < imported.parts().count(); ++i)
        arcs += imported.parts().at(i).kindCode() == PartKind::TupletArch ? 1 : 0;
    EXPECT_EQ(arcs, 1);
}

// Staff accidentals inside an eighth group come back as the signs the
// eighth mode types, which carry the group's underline on under them.
TEST_F(RoundTrip, signsInsideAnEighthGroupKeepItsUnderline)
{
    const KeyboardMapLookup &maps = TextServices::keyboardMaps();
    ASSERT_NE(maps.entry(1, '#'), maps.entry(0, '#'));
    CMelontaDoc doc;
    Typist t(doc);
    t.keyLine(QStringLiteral("1=C  2/4")).type(1, QStringLiteral("#12 b34 / ")).type(0, QStringLiteral("5 - |"));
    check(doc);

    QTemporaryDir dir;
    const QString xml = dir.filePath(QStringLiteral("signs.musicxml"));
    QString error;
    ASSERT_TRUE(exchange::exportMusicXml(doc, xml, &error)) << error.toStdString();
    CMelontaDoc imported;
    ASSERT_TRUE(exchange::importMusicXml(xml, 1, imported, &error, nullptr)) << error.toStdString();
    int eighthSigns = 0;
    for (int i = 0; i < imported.text().cellCount(); ++i) {
        const uint32_t code = std::as_const(imported.text()).cell(i).codeWord;
        EXPECT_NE(code, maps.entry(0, '#'));
        EXPECT_NE(code, maps.entry(0, 'b'));
        eighthSigns += code == maps.entry(1, '#') || code == maps.entry(1, 'b') ? 1 : 0;
    }
    EXPECT_EQ(eighthSigns, 2);
}
