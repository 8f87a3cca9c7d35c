// Export to MusicXML: what a small score becomes (pitches spelled from the
// key line, lengths in 96 divisions, ties for held notes, accidentals,
// repeats, lyrics, title block), and that every exported file is valid
// MusicXML 4.0 by the W3C schema.
#include "ExchangeFixture.h"

#include "exchange/MusicXmlExport.h"
#include "exchange/MusicXmlImport.h"
#include "exchange/MxlContainer.h"

#include <QDomDocument>
#include <QTemporaryDir>

using namespace melonta;
using namespace melonta::testing;

namespace {

QByteArray exportBytes(CMelontaDoc &doc)
{
    return exchange::writeMusicXml(exchange::readJianpu(doc, exchange::JianpuGlyphs::fromServices()));
}

QDomDocument parse(const QByteArray &xml)
{
    QDomDocument dom;
    EXPECT_TRUE(dom.setContent(xml));
    return dom;
}

// "C4", "Bb4", "r" for each note of part `part` (from 0), with "~" for a
// note a tie continues, and "/" between measures.
QString notesOf(const QDomDocument &dom, int part = 0)
{
    QString out;
    const QDomElement p = dom.documentElement().elementsByTagName(QStringLiteral("part")).at(part).toElement();
    for (QDomElement m = p.firstChildElement(QStringLiteral("measure")); !m.isNull();
         m = m.nextSiblingElement(QStringLiteral("measure"))) {
        if (!out.isEmpty())
            out += QStringLiteral(" /");
        for (QDomElement n = m.firstChildElement(QStringLiteral("note")); !n.isNull();
             n = n.nextSiblingElement(QStringLiteral("note"))) {
            out += QLatin1Char(' ');
            bool stop = false;
            for (QDomElement t = n.firstChildElement(QStringLiteral("tie")); !t.isNull();
                 t = t.nextSiblingElement(QStringLiteral("tie")))
                stop = stop || t.attribute(QStringLiteral("type")) == QLatin1String("stop");
            if (stop)
                out += QLatin1Char('~');
            const QDomElement pitch = n.firstChildElement(QStringLiteral("pitch"));
            if (pitch.isNull()) {
                out += QLatin1Char('r');
            } else {
                const int alter = pitch.firstChildElement(QStringLiteral("alter")).text().toInt();
                out += pitch.firstChildElement(QStringLiteral("step")).text()
                       + (alter < 0 ? QString(-alter, QLatin1Char('b')) : QString(alter, QLatin1Char('#')))
                       + pitch.firstChildElement(QStringLiteral("octave")).text();
            }
            out += QLatin1Char(':') + n.firstChildElement(QStringLiteral("duration")).text();
        }
    }
    return out.trimmed();
}

QString text(const QDomDocument &dom, const QString &tag)
{
    return dom.documentElement().elementsByTagName(tag).at(0).toElement().text();
}

QStringList all(const QDomDocument &dom, const QString &tag)
{
    QStringList out;
    const QDomNodeList list = dom.documentElement().elementsByTagName(tag);
    for (int i = 0; i < list.size(); ++i)
        out << list.at(i).toElement().text();
    return out;
}

class MusicXmlExport : public ExchangeTest { };

} // namespace

TEST_F(MusicXmlExport, spellsPitchesFromTheKeyLineWithLengthsInDivisions)
{
    // (key line, keys typed in quarter mode, expected notes)
    const struct {
        const char *keyLine;
        const char *keys;
        const char *notes;
        int fifths;
    } cases[] = {
        {"1=F  2/4", "1 2 / 3 4 |", "F4:96 G4:96 / A4:96 Bb4:96", -1},
        {"1=C  4/4", "a A q Q 0 |", "C3:96 C2:96 C5:96 C6:96 r:96", 0},
        {"1=bB  3/4", "5 6 7 |", "F5:96 G5:96 A5:96", -2},
        {"1=#F  2/4", "1 3 |", "F#4:96 A#4:96", 6},
        {"1=D  4/4", "1 - - - / 1 - - / 1 - / 1. |", "D4:384 / D4:288 / D4:192 / D4:144", 2},
        // No key line: C.
        {"", "1 2 |", "C4:96 D4:96", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.keys);
        CMelontaDoc doc;
        Typist t(doc);
        if (*c.keyLine)
            t.keyLine(QString::fromUtf8(c.keyLine));
        t.type(0, QString::fromUtf8(c.keys));
        const QDomDocument dom = parse(exportBytes(doc));
        EXPECT_EQ(notesOf(dom), QString::fromUtf8(c.notes));
        EXPECT_EQ(text(dom, QStringLiteral("fifths")).toInt(), c.fifths);
        EXPECT_EQ(text(dom, QStringLiteral("divisions")), QStringLiteral("96"));
    }
}

TEST_F(MusicXmlExport, shorterValuesDotsAndDashesBecomeTypesDotsAndTies)
{
    CMelontaDoc doc;
    Typist(doc)
        .keyLine(QStringLiteral("1=C  2/4"))
        .type(1, QStringLiteral("12"))
        .type(2, QStringLiteral("3456"))
        .type(0, QStringLiteral(" / 5 / - "))
        .type(1, QStringLiteral("1."))
        .type(2, QStringLiteral("2 /"))
        .type(3, QStringLiteral("1"))
        .type(4, QStringLiteral("2"))
        .type(0, QStringLiteral(" |"));
    const QDomDocument dom = parse(exportBytes(doc));
    EXPECT_EQ(notesOf(dom),
              QStringLiteral("C4:48 D4:48 E4:24 F4:24 G4:24 A4:24 / G4:96 / ~G4:96 C4:72 D4:24 / C4:12 D4:6"));
    EXPECT_EQ(all(dom, QStringLiteral("type")).join(QLatin1Char(' ')),
              QStringLiteral("eighth eighth 16th 16th 16th 16th quarter quarter eighth 16th 32nd 64th"));
    EXPECT_EQ(dom.documentElement().elementsByTagName(QStringLiteral("dot")).size(), 1);
    EXPECT_EQ(dom.documentElement().elementsByTagName(QStringLiteral("tied")).size(), 2);
}

TEST_F(MusicXmlExport, everySignShowsAndStaffAccidentalsAreCancelledInTheMeasure)
{
    // In F, "#4" is B natural and the plain "4" after it B flat again: staff
    // notation must show both, the second as a flat sign.
    CMelontaDoc doc;
    Typist(doc).keyLine(QStringLiteral("1=F  4/4")).type(0, QStringLiteral("#4 4 b7 7 |"));
    const QDomDocument dom = parse(exportBytes(doc));
    EXPECT_EQ(notesOf(dom), QStringLiteral("B4:96 Bb4:96 Eb5:96 E5:96"));
    EXPECT_EQ(all(dom, QStringLiteral("accidental")), (QStringList{QStringLiteral("natural"), QStringLiteral("flat"),
                                                                   QStringLiteral("flat"), QStringLiteral("natural")}));
}

TEST_F(MusicXmlExport, repeatsLyricsTitleAndTempo)
{
    CMelontaDoc doc;
    Typist t(doc);
    t.keyLine(QStringLiteral("1=G  2/4"));
    ScorePart title = ScorePart::create(PartKind::Text);
    title.text = QStringLiteral("小曲");
    title.font.height = -40;
    title.fitToText(Box{300, 10, 0, 0});
    doc.parts().add(title);
    ScorePart composer = ScorePart::create(PartKind::Text);
    composer.text = QStringLiteral("作曲:某人");
    composer.fitToText(Box{600, 50, 0, 0});
    doc.parts().add(composer);
    doc.parts().clearSelection();
    t.type(0, QStringLiteral("[ 1 2 / 3 3 ] 5 - |\r")).typeText(QStringLiteral("  一 二   三 四    五"));
    for (int i = 0; i < doc.text().cellCount(); ++i)
        doc.text().cell(i).tempo = 96;
    const QByteArray xml = exportBytes(doc);
    const QDomDocument dom = parse(xml);
    EXPECT_EQ(notesOf(dom), QStringLiteral("G4:96 A4:96 / B4:96 B4:96 / D5:192"));
    EXPECT_EQ(text(dom, QStringLiteral("work-title")), QStringLiteral("小曲"));
    EXPECT_EQ(text(dom, QStringLiteral("creator")), QStringLiteral("某人"));
    EXPECT_EQ(all(dom, QStringLiteral("text")).join(QString()), QStringLiteral("一二三四五"));
    const QDomNodeList repeats = dom.documentElement().elementsByTagName(QStringLiteral("repeat"));
    ASSERT_EQ(repeats.size(), 2);
    EXPECT_EQ(repeats.at(0).toElement().attribute(QStringLiteral("direction")), QStringLiteral("forward"));
    EXPECT_EQ(repeats.at(1).toElement().attribute(QStringLiteral("direction")), QStringLiteral("backward"));
    EXPECT_EQ(dom.documentElement()
                  .elementsByTagName(QStringLiteral("sound"))
                  .at(0)
                  .toElement()
                  .attribute(QStringLiteral("tempo")),
              QStringLiteral("96"));
}

TEST_F(MusicXmlExport, onePartPerChannel)
{
    CMelontaDoc doc;
    Typist(doc).keyLine(QStringLiteral("1=C  2/4")).type(0, QStringLiteral("1 2 / 3 4 |\r5 6 |"));
    // The second row plays on channel 3 with a flute.
    bool second = false;
    for (int i = 0; i < doc.text().cellCount(); ++i) {
        ScoreCell &cell = doc.text().cell(i);
        if (second) {
            cell.channel = 2;
            cell.program = 73;
        }
        second = second || cell.isLineEnd();
    }
    const QDomDocument dom = parse(exportBytes(doc));
    EXPECT_EQ(dom.documentElement().elementsByTagName(QStringLiteral("part")).size(), 2);
    EXPECT_EQ(notesOf(dom, 0), QStringLiteral("C4:96 D4:96 / E4:96 F4:96"));
    EXPECT_EQ(notesOf(dom, 1), QStringLiteral("G4:96 A4:96 / r:192"));
    EXPECT_EQ(all(dom, QStringLiteral("midi-channel")), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    EXPECT_EQ(all(dom, QStringLiteral("midi-program")), (QStringList{QStringLiteral("1"), QStringLiteral("74")}));
}

TEST_F(MusicXmlExport, everyExampleAndSmallScoreIsValidMusicXml)
{
    SKIP_WITHOUT_SCHEMA();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QStringList files;
    const QDir examples(QStringLiteral(MELONTA_EXAMPLES_DIR));
    for (const QString &name : examples.entryList({QStringLiteral("*.mlo")}, QDir::Files, QDir::Name))
        files << examples.filePath(name);
    ASSERT_FALSE(files.isEmpty());
    // A small score with every element the exporter writes.
    {
        CMelontaDoc doc;
        Typist(doc)
            .keyLine(QStringLiteral("1=bE  3/8"))
            .type(0, QStringLiteral("[ #1 b2 Q / - "))
            .type(1, QStringLiteral("1."))
            .type(2, QStringLiteral("2 ] 0 ? "))
            .type(3, QStringLiteral("A"))
            .type(4, QStringLiteral("a"))
            .type(0, QStringLiteral(" \\ 3 - - - - |\r"))
            .typeText(QStringLiteral("  la-  la"));
        const QString path = dir.filePath(QStringLiteral("small.mlo"));
        ASSERT_TRUE(doc.saveDocument(path));
        files << path;
    }
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        CMelontaDoc doc;
        ASSERT_TRUE(doc.openDocument(file));
        for (const char *suffix : {".musicxml", ".mxl"}) {
            const QString out = dir.filePath(QFileInfo(file).completeBaseName() + QLatin1String(suffix));
            QString error;
            ASSERT_TRUE(exchange::exportMusicXml(doc, out, &error)) << error.toStdString();
            QString xmlFile = out;
            if (out.endsWith(QLatin1String(".mxl"))) {
                QFile f(out);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                QByteArray inner;
                ASSERT_TRUE(exchange::MxlContainer::unpack(f.readAll(), &inner, &error)) << error.toStdString();
                xmlFile = out + QStringLiteral(".inner.musicxml");
                QFile w(xmlFile);
                ASSERT_TRUE(w.open(QIODevice::WriteOnly));
                w.write(inner);
            }
            const Validation v = validateMusicXml(xmlFile);
            ASSERT_TRUE(v.ran);
            EXPECT_TRUE(v.valid) << v.output.toStdString();
        }
    }
}

TEST_F(MusicXmlExport, writtenValuesSplitLengthsIntoTiedValues)
{
    const struct {
        int ticks;
        const char *values;
    } cases[] = {{96, "quarter"},        {144, "quarter."}, {168, "quarter.."}, {384, "whole"},
                 {480, "whole quarter"}, {72, "eighth."},   {9, "64th."},       {32, "16th eighth?"},
                 {1536, "breve.. half"}, {4, "128th"},      {19, "32nd."}};
    for (const auto &c : cases) {
        QStringList names;
        int sum = 0;
        for (const auto &v : exchange::writtenValues(c.ticks)) {
            names << QLatin1String(v.type) + QString(v.dots, QLatin1Char('.'));
            sum += v.ticks;
        }
        EXPECT_EQ(sum, c.ticks);
        if (QByteArray(c.values).endsWith('?'))
            continue; // only the total matters
        EXPECT_EQ(names.join(QLatin1Char(' ')), QString::fromLatin1(c.values)) << c.ticks;
    }
}

// Scores made by importing the real samples export as valid MusicXML too:
// key changes, triplets, ties, rests and long lyrics included.
TEST_F(MusicXmlExport, importedSamplesExportAsValidMusicXml)
{
    SKIP_WITHOUT_SCHEMA();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir samples(QDir(sharedDir()).filePath(QStringLiteral("musicxml-samples")));
    const QStringList files
        = samples.entryList({QStringLiteral("*.xml"), QStringLiteral("*.mxl")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        GTEST_SKIP() << "no samples in " << samples.path().toStdString();
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        CMelontaDoc doc;
        QString error;
        ASSERT_TRUE(exchange::importMusicXml(samples.filePath(name), 1, doc, &error)) << error.toStdString();
        const QString out = dir.filePath(name + QStringLiteral(".musicxml"));
        ASSERT_TRUE(exchange::exportMusicXml(doc, out, &error)) << error.toStdString();
        const Validation v = validateMusicXml(out);
        ASSERT_TRUE(v.ran);
        EXPECT_TRUE(v.valid) << v.output.toStdString();
    }
}
