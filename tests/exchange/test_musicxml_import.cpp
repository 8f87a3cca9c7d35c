// Import of MusicXML: the real sample scores become the notes they hold,
// what jianpu cannot hold is reduced with one warning line each, and every
// kind of bad input (malformed, hostile or too large) is refused with one
// message, leaving the score untouched.
#include "ExchangeFixture.h"

#include "exchange/MusicXmlImport.h"
#include "exchange/MxlContainer.h"

#include <QTemporaryDir>

using namespace melonta;
using namespace melonta::testing;

namespace {

// A note as the checks below write it: accidental signs, degree, octave
// dots as ' (up) or , (down), "0" for a rest, "~" before a held note; then
// "/" and its length in ticks.
QString jianpu(const exchange::Note &n)
{
    QString s;
    if (n.tieStop)
        s += QLatin1Char('~');
    if (n.rest) {
        s += QLatin1Char('0');
    } else {
        const int acc = n.pitch.accidental;
        s += acc > 0 ? QString(acc, QLatin1Char('#')) : QString(-acc, QLatin1Char('b'));
        s += QString::number(n.pitch.degree);
        s += n.pitch.octave > 0 ? QString(n.pitch.octave, QLatin1Char('\''))
                                : QString(-n.pitch.octave, QLatin1Char(','));
    }
    return s + QStringLiteral("/%1").arg(n.ticks);
}

QStringList measures(const exchange::Part &part)
{
    QStringList out;
    for (const exchange::Measure &m : part.measures) {
        QStringList notes;
        for (const exchange::Note &n : m.notes)
            notes << jianpu(n);
        out << notes.join(QLatin1Char(' '));
    }
    return out;
}

// The same with neighbouring rests joined: jianpu writes a half rest as two
// quarter rests.
QStringList measuresJoiningRests(const exchange::Part &part)
{
    exchange::Part joined = part;
    for (exchange::Measure &m : joined.measures) {
        std::vector<exchange::Note> notes;
        for (const exchange::Note &n : m.notes) {
            if (n.rest && !notes.empty() && notes.back().rest)
                notes.back().ticks += n.ticks;
            else
                notes.push_back(n);
        }
        m.notes = notes;
    }
    return measures(joined);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A one-part score around `measures` (the XML of its measures).
QByteArray score(const QByteArray &measures)
{
    return QByteArrayLiteral("<?xml version=\"1.0\"?><score-partwise version=\"4.0\"><part-list><score-part "
                             "id=\"P1\"><part-name>V</part-name></score-part></part-list><part id=\"P1\">")
           + measures + QByteArrayLiteral("</part></score-partwise>");
}

class MusicXmlImport : public ExchangeTest { };

} // namespace

// Lascia ch'io pianga (A major, then D major from measure 13; 4/4 then
// 3/4): the first part's first voice, checked against the file by reading
// its XML with a separate tool: 54 measures, 165 notes and 41 rests, six
// triplet notes, three notes of a second voice.
TEST_F(MusicXmlImport, theFirstVoiceOfLasciaChioPianga)
{
    const QString file = sampleFile(QStringLiteral("Lascia_chio_pianga.mxl"));
    if (!QFile::exists(file))
        GTEST_SKIP() << file.toStdString() << " is not there";
    exchange::Score read;
    QString error;
    ASSERT_TRUE(exchange::readMusicXml(readAll(file), 1, &read, &error)) << error.toStdString();
    ASSERT_EQ(read.parts.size(), 1u);
    EXPECT_EQ(read.key, exchange::Key::fromFifths(3));
    EXPECT_EQ(read.time, (exchange::TimeSignature{4, 4}));
    const QStringList expected = {
        "0/96 0/48 5,/48 6,/48 5,/48 0/48 5,/36 5,/12",      "2/48 1/48 0/48 1/24 1/24 6,/96 2/48 3/48",
        "3/48 #5,/48 0/48 #5,/48 6,/48 #5,/48 #5,/48 6,/48", "7,/48 0/24 7,/24 1/48 2/48 2/48 1/48 0/48 6,/48",
        "#1/48 0/24 #1/24 2/48 3/48 3/48 5,/48 0/96",        "b7,/96 b7,/48 6,/48 4,/48 4,/48 0/48 6,/48",
    };
    const QStringList got = measures(read.parts.front());
    ASSERT_EQ(got.size(), 54);
    EXPECT_EQ(got.mid(0, 6), expected);
    // After the change to D major in measure 13.
    EXPECT_EQ(got[20], QStringLiteral("3/96 1'/144 6/48"));
    EXPECT_EQ(got[21], QStringLiteral("#4/96 #4/96 0/96"));
    EXPECT_EQ(got[24], QStringLiteral("7/72 6/24 7/96 6/72 5/24"));
    int notes = 0, rests = 0, ticks = 0;
    for (const auto &m : read.parts.front().measures)
        for (const auto &n : m.notes) {
            (n.rest ? rests : notes) += 1;
            ticks += n.ticks;
        }
    EXPECT_EQ(notes, 165);
    EXPECT_EQ(rests, 41);
    EXPECT_EQ(ticks, 16800);
    EXPECT_TRUE(read.warnings.contains(
        QStringLiteral("only the first voice of the part is read; the notes of other voices are left out")));

    // Written as jianpu and read back, the score holds the same notes in
    // the same measures: key change, dots, underlines and rests included.
    CMelontaDoc doc;
    QStringList warnings;
    exchange::writeJianpu(read, doc, &warnings);
    const exchange::Score back = exchange::readJianpu(doc, exchange::JianpuGlyphs::fromServices());
    ASSERT_EQ(back.parts.size(), 1u);
    EXPECT_EQ(measuresJoiningRests(back.parts.front()), measuresJoiningRests(read.parts.front()));
    EXPECT_EQ(back.key, exchange::Key::fromFifths(3));
}

// Lift Every Voice and Sing has ties: a tied note is held with dashes.
TEST_F(MusicXmlImport, tiesBecomeDashesOfTheHeldNote)
{
    const QString file = sampleFile(QStringLiteral("lift_every_voice.mxl"));
    if (!QFile::exists(file))
        GTEST_SKIP() << file.toStdString() << " is not there";
    exchange::Score read;
    QString error;
    ASSERT_TRUE(exchange::readMusicXml(readAll(file), 1, &read, &error)) << error.toStdString();
    int held = 0;
    for (const auto &m : read.parts.front().measures)
        for (const auto &n : m.notes)
            held += n.tieStop ? 1 : 0;
    EXPECT_GT(held, 0);
    CMelontaDoc doc;
    exchange::writeJianpu(read, doc, nullptr);
    const exchange::Score back = exchange::readJianpu(doc, exchange::JianpuGlyphs::fromServices());
    // A held note across a bar line reads back as the same tie; within a
    // measure its dashes lengthen the note.
    int total = 0, totalBack = 0;
    for (const auto &m : read.parts.front().measures)
        total += m.ticks();
    for (const auto &m : back.parts.front().measures)
        totalBack += m.ticks();
    EXPECT_EQ(totalBack, total);
    EXPECT_EQ(back.parts.front().measures.size(), read.parts.front().measures.size());
}

TEST_F(MusicXmlImport, unsupportedContentIsReducedWithOneWarningEach)
{
    const QByteArray xml
        = score(R"(<measure number="1"><attributes><divisions>2</divisions><key><fifths>0</fifths></key>
        <time><beats>4</beats><beat-type>4</beat-type></time></attributes>
        <note><pitch><step>C</step><octave>4</octave></pitch><duration>2</duration><voice>1</voice></note>
        <note><chord/><pitch><step>E</step><octave>4</octave></pitch><duration>2</duration><voice>1</voice></note>
        <note><chord/><pitch><step>G</step><octave>4</octave></pitch><duration>2</duration><voice>1</voice></note>
        <note><grace/><pitch><step>D</step><octave>4</octave></pitch><voice>1</voice></note>
        <note><pitch><step>D</step><octave>4</octave></pitch><duration>2</duration><voice>1</voice>
          <notations><slur type="start"/></notations></note>
        <note><pitch><step>E</step><octave>4</octave></pitch><duration>1</duration><voice>1</voice>
          <time-modification><actual-notes>5</actual-notes><normal-notes>4</normal-notes></time-modification></note>
        <backup><duration>5</duration></backup>
        <note><pitch><step>C</step><octave>3</octave></pitch><duration>4</duration><voice>2</voice></note>
        </measure>)");
    exchange::Score read;
    QString error;
    ASSERT_TRUE(exchange::readMusicXml(xml, 1, &read, &error)) << error.toStdString();
    EXPECT_EQ(measures(read.parts.front()), QStringList{QStringLiteral("1/96 2/96 3/60")});
    EXPECT_EQ(read.warnings,
              (QStringList{QStringLiteral("chords are reduced to their first note"),
                           QStringLiteral("grace notes are left out"), QStringLiteral("<slur> markings are left out"),
                           QStringLiteral("tuplets other than triplets are written at their plain note values"),
                           QStringLiteral("only the first voice of the part is read; the notes of other voices are "
                                          "left out")}));
}

TEST_F(MusicXmlImport, badInputGivesOneMessageAndLeavesTheScoreAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray good = score(R"(<measure number="1"><note><pitch><step>C</step><octave>4</octave></pitch>
        <duration>1</duration></note></measure>)");
    QByteArray deep = score("<measure number=\"1\">");
    deep.insert(deep.indexOf("<measure"), QByteArray("<a>").repeated(100) + QByteArray("</a>").repeated(100));
    QByteArray bomb;
    QString packError;
    ASSERT_TRUE(exchange::MxlContainer::pack(QByteArray(70 * 1024 * 1024, ' '), QStringLiteral("score.musicxml"), &bomb,
                                             &packError));
    ASSERT_LT(bomb.size(), 1024 * 1024); // a small file that would inflate past the limit
    QByteArray brokenZip = bomb.left(bomb.size() / 2);
    const struct {
        const char *name;
        QByteArray bytes;
        const char *reason;
    } cases[] = {
        {"empty.musicxml", QByteArray(), "empty"},
        {"cut.musicxml", good.left(good.size() / 2), "malformed"},
        {"html.musicxml", "<html><body>hello</body></html>", "not a MusicXML score"},
        {"timewise.musicxml", "<score-timewise version=\"4.0\"/>", "timewise"},
        {"laughs.musicxml",
         "<?xml version=\"1.0\"?><!DOCTYPE score-partwise [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
         "\"&a;&a;&a;&a;&a;&a;&a;&a;\">]><score-partwise><movement-title>&b;</movement-title></score-partwise>",
         "entities"},
        {"external.musicxml",
         "<?xml version=\"1.0\"?><!DOCTYPE score-partwise [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
         "<score-partwise><movement-title>&x;</movement-title></score-partwise>",
         "entities"},
        {"deep.musicxml", deep, "deeper than"},
        {"divisions.musicxml", score("<measure><attributes><divisions>0</divisions></attributes></measure>"),
         "divisions"},
        {"second-part.musicxml", good, "no part 2"},
        {"bomb.mxl", bomb, "larger than"},
        {"broken.mxl", brokenZip, "compressed"},
        // The reader's own message quotes a public identifier broken over
        // two lines.
        {"doctype.musicxml",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DT>\n n=\" "
         "\"x\">\n<score-partwise/>",
         "malformed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QLatin1String(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        CMelontaDoc doc;
        QString error;
        const int part = QByteArray(c.name).startsWith("second") ? 2 : 1;
        EXPECT_FALSE(exchange::importMusicXml(path, part, doc, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_FALSE(error.contains(QLatin1Char('\n')));
        EXPECT_EQ(doc.text().cellCount(), 1);
        EXPECT_EQ(doc.parts().count(), 0);
    }
}

// The command line: import a part, and refuse --part where it means nothing.
TEST_F(MusicXmlImport, commandLineImportsThePartAsked)
{
    const QString file = sampleFile(QStringLiteral("bwv1.6.mxl"));
    if (!QFile::exists(file))
        GTEST_SKIP() << file.toStdString() << " is not there";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("bass.mlo"));
    QProcess process;
    process.start(QStringLiteral(MELONTA_PROGRAM),
                  {QStringLiteral("--export"), out, file, QStringLiteral("--part"), QStringLiteral("4")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    CMelontaDoc doc;
    ASSERT_TRUE(doc.openDocument(out));
    const exchange::Score bass = exchange::readJianpu(doc, exchange::JianpuGlyphs::fromServices());
    exchange::Score expected;
    QString error;
    ASSERT_TRUE(exchange::readMusicXml(readAll(file), 4, &expected, &error));
    ASSERT_EQ(bass.parts.size(), 1u);
    EXPECT_EQ(bass.parts.front().measures.size(), expected.parts.front().measures.size());

    process.start(QStringLiteral(MELONTA_PROGRAM),
                  {QStringLiteral("--export"), dir.filePath(QStringLiteral("x.png")), QStringLiteral("in.mlo"),
                   QStringLiteral("--part"), QStringLiteral("2")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_EQ(process.readAllStandardError().count('\n'), 1);
}
