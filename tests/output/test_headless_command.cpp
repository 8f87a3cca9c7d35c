// The command line: which of editor, headless command and usage it asks for;
// without a window, dump and export of a score file, and one clear line with
// a non-zero code for every kind of failure.
#include "output/HeadlessCommand.h"

#include "document/ScoreText.h"
#include "score/CMelontaDoc.h"
#include "score/ScoreJson.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

using namespace melonta;

namespace {

// Fixture: each test gets a fresh temporary folder holding in.mlo, a score saved from four typed
// codes, so every command has a real input to read.
class Headless : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString input;

    void SetUp() override
    {
        input = dir.filePath(QStringLiteral("in.mlo"));
        CMelontaDoc doc;
        // Types four codes into the score's text. The dump test below expects them to give five
        // cells, so changing this list changes that count.
        for (uint32_t code : {0x4E01u, 0x4E02u, 13u, 0x4E03u})
            doc.text().typeCode(code, nullptr, 0);
        // ASSERT in SetUp ends the test before its body runs when the score cannot be saved, so no
        // test body runs against a missing input.
        ASSERT_TRUE(doc.saveDocument(input));
    }

    // Runs the headless command with its output going to an in-memory buffer instead of a stream,
    // then returns the exit code. Callers that ignore the output or the message pass null and get
    // only the code.
    int run(const QStringList &args, QByteArray *out = nullptr, QString *error = nullptr)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QString message;
        const int code = runHeadlessCommand(args, buffer, &message);
        if (out)
            *out = buffer.data();
        if (error)
            *error = message;
        return code;
    }

    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
};

// Returns the file's bytes, or an empty array when it cannot be opened, so a missing file never
// equals non-empty output.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(Headless, dumpPrintsTheDocumentAsJson)
{
    QByteArray out;
    // --dump writes the document as JSON to the output stream. The root carries a version field,
    // and its text object lists the cells.
    ASSERT_EQ(run({QStringLiteral("--dump"), input}, &out), 0);
    const QJsonObject root = QJsonDocument::fromJson(out).object();
    EXPECT_EQ(root["version"].toInt(), 20160601);
    EXPECT_EQ(root["text"].toObject()["cells"].toArray().size(), 5);

    // --export to .json writes the same text to the file.
    ASSERT_EQ(run({QStringLiteral("--export"), path("out.json"), input}), 0);
    EXPECT_EQ(readFile(path("out.json")), out);
}

TEST_F(Headless, exportToMloReadsAndSavesAgain)
{
    // Round trip: both files are reopened and their document records compared byte for byte, which
    // shows the exported .mlo keeps everything.
    ASSERT_EQ(run({QStringLiteral("--export"), path("copy.mlo"), input}), 0);
    CMelontaDoc a, b;
    ASSERT_TRUE(a.openDocument(input));
    ASSERT_TRUE(b.openDocument(path("copy.mlo")));
    EXPECT_EQ(a.recordBytes(ArchiveOwner::Document), b.recordBytes(ArchiveOwner::Document));
}

TEST_F(Headless, exportToPngDrawsAllPagesAtTheZoom)
{
    // One page at zoom 1 is 840 x 1188 pixels. --zoom 1.5 scales both sides: 840 x 1.5 = 1260 and
    // 1188 x 1.5 = 1782. The option may come after the input.
    ASSERT_EQ(run({QStringLiteral("--export"), path("p.png"), input}), 0);
    EXPECT_EQ(QImage(path("p.png")).size(), QSize(840, 1188));
    ASSERT_EQ(run({QStringLiteral("--export"), path("z.png"), input, QStringLiteral("--zoom"), QStringLiteral("1.5")}),
              0);
    EXPECT_EQ(QImage(path("z.png")).size(), QSize(1260, 1782));
}

TEST_F(Headless, failuresGiveOneLineAndANonZeroCode)
{
    QFile bad(path("bad.mlo"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Bytes that are not a valid score, so the file exists and can be read but fails to load. A
    // missing file gets a different message.
    bad.write(QByteArray("\x10\x00\x00\x00garbage", 11));
    bad.close();

    struct Case {
        QStringList args;
        int code;
        const char *says;
    };
    // Usage mistakes exit with 2 and problems with files exit with 1. The table pins a fragment of
    // the message for each case, from a missing argument to a folder that cannot be written.
    const Case cases[] = {
        {{}, 2, "usage"},
        {{QStringLiteral("--dump")}, 2, "needs 1 argument"},
        {{QStringLiteral("--export"), path("x.json")}, 2, "needs 2 arguments"},
        {{QStringLiteral("--dump"), input, QStringLiteral("--frobnicate")}, 2, "unknown argument"},
        {{QStringLiteral("--export"), path("x.docx"), input}, 2, "not available yet"},
        {{QStringLiteral("--export"), path("noext"), input}, 2, "extension"},
        {{QStringLiteral("--export"), path("x.png"), input, QStringLiteral("--zoom"), QStringLiteral("0")},
         2,
         "--zoom"},
        {{QStringLiteral("--dump"), path("missing.mlo")}, 1, "无法读取"},
        {{QStringLiteral("--dump"), path("bad.mlo")}, 1, "不是有效的简谱文件"},
        {{QStringLiteral("--export"), path("never.json"), path("bad.mlo")}, 1, "不是有效的简谱文件"},
        {{QStringLiteral("--export"), path("no-such-dir/x.json"), input}, 1, "cannot write"},
    };
    // Every failure must give a non-empty message on a single line and must write nothing to the
    // output.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        QByteArray out;
        QString error;
        EXPECT_EQ(run(c.args, &out, &error), c.code);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << error.toStdString();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(error.contains(QLatin1Char('\n')));
        EXPECT_TRUE(out.isEmpty());
    }
    // The export from the invalid input fails without leaving never.json behind, not even an empty
    // one.
    EXPECT_FALSE(QFile::exists(path("never.json")));
}

// --- the command line as a whole -----------------------------------------------------

TEST(CommandLineTest, decidesBetweenEditorHeadlessHelpAndUnknownOptions)
{
    using Kind = CommandLine::Kind;
    struct Case {
        QStringList args;
        Kind kind;
        QStringList files;
        bool splash;
        const char *badOption;
    };
    // Builds a QStringList from string literals so the table rows stay short.
    const auto L = [](std::initializer_list<const char *> items) {
        QStringList list;
        for (const char *item : items)
            list << QString::fromUtf8(item);
        return list;
    };
    // Rules this table fixes. --help or -h anywhere before -- wins over everything. -- ends option
    // parsing, so every later word is a file. A lone -, --zoom without a command and --opt=value
    // forms are bad options, and only the first unknown one is reported. Qt options such as
    // -platform take their value along. Headless commands leave files empty, and only --no-splash
    // clears splash.
    const Case cases[] = {
        {{}, Kind::Editor, {}, true, ""},
        {L({"a.mlo", "b.mlo"}), Kind::Editor, L({"a.mlo", "b.mlo"}), true, ""},
        {L({"--no-splash", "a.mlo"}), Kind::Editor, L({"a.mlo"}), false, ""},
        {L({"--help"}), Kind::Help, {}, true, ""},
        {L({"-h"}), Kind::Help, {}, true, ""},
        {L({"a.mlo", "--help"}), Kind::Help, {}, true, ""},
        {L({"--dump", "--help"}), Kind::Help, {}, true, ""},
        {L({"--", "--help"}), Kind::Editor, L({"--help"}), true, ""},
        {L({"--", "-odd.mlo", "b.mlo"}), Kind::Editor, L({"-odd.mlo", "b.mlo"}), true, ""},
        {L({"--bogus"}), Kind::BadOption, {}, true, "--bogus"},
        {L({"a.mlo", "-x", "--other"}), Kind::BadOption, {}, true, "-x"},
        {L({"-"}), Kind::BadOption, {}, true, "-"},
        {L({"--zoom", "2"}), Kind::BadOption, {}, true, "--zoom"},
        {L({"--dump=a.mlo"}), Kind::BadOption, {}, true, "--dump=a.mlo"},
        // Qt's own options and their values are not files.
        {L({"-platform", "offscreen", "a.mlo"}), Kind::Editor, L({"a.mlo"}), true, ""},
        {L({"--style=fusion", "-reverse", "a.mlo"}), Kind::Editor, L({"a.mlo"}), true, ""},
        {L({"-display", ":1", "-geometry", "800x600"}), Kind::Editor, {}, true, ""},
        {L({"--dump", "a.mlo"}), Kind::Headless, {}, true, ""},
        {L({"--export", "o.png", "i.mlo", "--zoom", "2"}), Kind::Headless, {}, true, ""},
        {L({"--", "--dump", "a.mlo"}), Kind::Editor, L({"--dump", "a.mlo"}), true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const CommandLine line = parseCommandLine(c.args);
        EXPECT_EQ(line.kind, c.kind);
        EXPECT_EQ(line.files, c.files);
        EXPECT_EQ(line.splash, c.splash);
        EXPECT_EQ(line.badOption, QString::fromUtf8(c.badOption));
    }
}

namespace {

// What answerCommandLine printed to each stream, and its exit code.
struct Answer {
    // Exit code from answerCommandLine. The tests expect -1 for command lines it leaves for the
    // caller to run.
    int code = 0;
    QByteArray out;
    QByteArray err;
};

// Parses args and lets answerCommandLine write to two temporary files, then reads each one back.
// The test thus sees exactly what went to stdout and to stderr.
Answer answer(const QStringList &args)
{
    // Rewinds first because the writes left the position at the end. fclose also removes the
    // temporary file.
    const auto slurp = [](FILE *file) {
        std::rewind(file);
        QByteArray bytes;
        char chunk[4096];
        while (const size_t n = std::fread(chunk, 1, sizeof chunk, file))
            bytes.append(chunk, static_cast<qsizetype>(n));
        std::fclose(file);
        return bytes;
    };
    FILE *out = std::tmpfile();
    FILE *err = std::tmpfile();
    Answer a;
    a.code = answerCommandLine(parseCommandLine(args), out, err);
    a.out = slurp(out);
    a.err = slurp(err);
    return a;
}

} // namespace

TEST(CommandLineTest, helpGoesToStdoutAndUnknownOptionsToStderr)
{
    const Answer help = answer({QStringLiteral("--help")});
    EXPECT_EQ(help.code, 0);
    EXPECT_TRUE(help.err.isEmpty());
    // Help prints exactly the usage text to stdout and exits with 0. The usage must show the
    // editor form and each headless command.
    EXPECT_EQ(QString::fromUtf8(help.out), usageText());
    for (const char *names :
         {"melonta [--no-splash] [FILE.mlo ...]", "--dump IN.mlo", "--export OUT IN.mlo [--zoom Z]"})
        EXPECT_TRUE(help.out.contains(names)) << names;

    // An unknown option is named on the first line of stderr, followed by the full usage, and
    // stdout stays empty.
    const Answer bad = answer({QStringLiteral("--frobnicate"), QStringLiteral("song.mlo")});
    EXPECT_EQ(bad.code, HeadlessExit::Unavailable);
    EXPECT_TRUE(bad.out.isEmpty());
    EXPECT_TRUE(bad.err.startsWith("melonta: unknown option \"--frobnicate\"\n")) << bad.err.constData();
    EXPECT_TRUE(bad.err.endsWith(usageText().toUtf8()));

    // Commands that run print nothing here.
    for (const QStringList &running : {QStringList{}, QStringList{QStringLiteral("a.mlo")},
                                       QStringList{QStringLiteral("--dump"), QStringLiteral("a.mlo")}}) {
        // Editor starts and headless commands both get -1 and silence, because answerCommandLine
        // only answers help and bad options.
        const Answer a = answer(running);
        EXPECT_EQ(a.code, -1);
        EXPECT_TRUE(a.out.isEmpty() && a.err.isEmpty());
    }
}

// Keeps the usage and the exporter in step. Every format exportFormats lists must appear in the
// usage as " .ext" and must export to a non-empty file with exit code Ok.
TEST_F(Headless, everyFormatTheUsageListsIsWritten)
{
    const QString usage = usageText();
    ASSERT_FALSE(exportFormats().isEmpty());
    for (const QString &format : exportFormats()) {
        SCOPED_TRACE(format.toStdString());
        EXPECT_TRUE(usage.contains(QStringLiteral(" .") + format));
        const QString output = dir.filePath(QStringLiteral("listed.") + format);
        QString error;
        EXPECT_EQ(run({QStringLiteral("--export"), output, input}, nullptr, &error), HeadlessExit::Ok)
            << error.toStdString();
        EXPECT_GT(QFileInfo(output).size(), 0);
    }
}

TEST_F(Headless, exportDirConvertsEveryInputAndReportsEachFailureOnItsOwnLine)
{
    QFile bad(path("bad.mlo"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a score");
    bad.close();
    const QString second = path("second.mlo");
    ASSERT_TRUE(QFile::copy(input, second));
    ASSERT_TRUE(QDir().mkdir(path("out")));

    QString error;
    // Four inputs, two of them failing. The good ones are still converted, each named after its
    // input with the format's extension. Each failure gets its own line, in input order, starting
    // with its path.
    EXPECT_EQ(run({QStringLiteral("--export-dir"), path("out"), QStringLiteral("--format"), QStringLiteral("pdf"),
                   input, path("bad.mlo"), second, path("missing.mlo")},
                  nullptr, &error),
              HeadlessExit::Failed);
    const QStringList lines = error.split(QLatin1Char('\n'));
    // Exactly two parts after the split means no newline follows the last failure.
    ASSERT_EQ(lines.size(), 2) << error.toStdString();
    EXPECT_TRUE(lines[0].startsWith(path("bad.mlo") + QStringLiteral(": "))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(path("missing.mlo") + QStringLiteral(": "))) << lines[1].toStdString();
    // Only in.pdf and second.pdf appear, so nothing is written for bad.mlo or missing.mlo.
    EXPECT_TRUE(QDir(path("out")).entryList(QDir::Files) == (QStringList{"in.pdf", "second.pdf"}));
    EXPECT_TRUE(readFile(path("out/in.pdf")).startsWith("%PDF"));

    // All good: exit code 0, nothing said; ".PNG" names the format too.
    EXPECT_EQ(run({QStringLiteral("--export-dir"), path("out"), QStringLiteral("--format"), QStringLiteral(".PNG"),
                   QStringLiteral("--zoom"), QStringLiteral("0.5"), input, second},
                  nullptr, &error),
              HeadlessExit::Ok);
    EXPECT_TRUE(error.isEmpty());
    // Zoom 0.5 halves the one-page size of 840 x 1188 to 420 x 594. Running again into the same
    // folder is accepted.
    EXPECT_EQ(QImage(path("out/second.png")).size(), QSize(420, 594));
}

TEST_F(Headless, batchAndPrintArgumentsAreChecked)
{
    struct Case {
        QStringList args;
        int code;
        const char *says;
    };
    // Argument checks for --export-dir and --print. A missing --format or input, a known but
    // unavailable format, and an option given to the wrong command exit with 2. An output folder
    // that does not exist exits with 1.
    const Case cases[] = {
        {{QStringLiteral("--export-dir"), path("out"), input}, 2, "needs --format"},
        {{QStringLiteral("--export-dir"), path("out"), QStringLiteral("--format"), QStringLiteral("pdf")},
         2,
         "at least one input"},
        {{QStringLiteral("--export-dir"), dir.path(), QStringLiteral("--format"), QStringLiteral("doc"), input},
         2,
         "not available yet"},
        {{QStringLiteral("--export-dir"), path("no-such-dir"), QStringLiteral("--format"), QStringLiteral("pdf"),
          input},
         1,
         "does not exist"},
        {{QStringLiteral("--export"), path("x.pdf"), input, QStringLiteral("--format"), QStringLiteral("png")},
         2,
         "--format belongs to --export-dir"},
        {{QStringLiteral("--dump"), input, QStringLiteral("--printer"), QStringLiteral("PDF")},
         2,
         "--printer belongs to --print"},
        // This test program hands over no print function.
        {{QStringLiteral("--print"), input}, 2, "printing is not available"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        QString error;
        EXPECT_EQ(run(c.args, nullptr, &error), c.code);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << error.toStdString();
    }
    // parseCommandLine only picks the kind, so these incomplete command lines still count as
    // headless. Their arguments are checked later by runHeadlessCommand.
    EXPECT_EQ(parseCommandLine(QStringList{QStringLiteral("--print"), input}).kind, CommandLine::Kind::Headless);
    EXPECT_EQ(parseCommandLine(QStringList{QStringLiteral("--export-dir"), dir.path()}).kind,
              CommandLine::Kind::Headless);
}

TEST_F(Headless, pdfAndSvgAreTrueSize)
{
    // PDF and SVG keep the physical page size rather than pixels: 595 x 842 points and 210 x 297
    // mm are both A4.
    ASSERT_EQ(run({QStringLiteral("--export"), path("p.pdf"), input}), 0);
    EXPECT_TRUE(readFile(path("p.pdf")).contains("/MediaBox [0 0 595.000000 842.000000]"));
    ASSERT_EQ(run({QStringLiteral("--export"), path("p.svg"), input}), 0);
    const QByteArray svg = readFile(path("p.svg"));
    EXPECT_TRUE(svg.contains("width=\"210mm\" height=\"297mm\"")) << svg.left(400).constData();
}
