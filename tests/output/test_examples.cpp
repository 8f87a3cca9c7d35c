// The shipped example scores through the real program's command line: each
// dumps as JSON with every documented field in its documented type, survives
// a save and reopen unchanged, and each kind of bad input ends the program
// with a non-zero code and exactly one line on stderr, leaving files alone.
#include "app/ProgramServices.h"
#include "document/ScoreText.h"
#include "parts/NoteAnchoring.h"
#include "parts/PartKinds.h"
#include "parts/PartList.h"
#include "score/CMelontaDoc.h"
#include "score/ScoreFile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

using namespace melonta;

namespace {

// The outcome of one run of the program. exitCode stays -1 when the run timed out, and crashed
// covers both a timeout and an abnormal exit.
struct ProgramRun {
    int exitCode = -1;
    bool crashed = false;
    QByteArray out;
    QByteArray err;
};

// Starts the program binary with the offscreen platform, so it runs without a display.
ProgramRun runProgram(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(MELONTA_PROGRAM), arguments);
    ProgramRun run;
    // After 60 s the process is killed and waited for, so it does not outlive this QProcess. The
    // run is then reported as crashed, with no output read.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        run.crashed = true;
        return run;
    }
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    run.exitCode = process.exitCode();
    // Both streams are read only after the process has finished, so each holds everything the
    // program wrote.
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // An unreadable or missing file gives an empty array, so it compares equal to an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // True only when every byte was written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QStringList exampleFiles()
{
    // Only *.mlo files, sorted by name, so every test visits the examples in the same order.
    const QDir dir(QStringLiteral(MELONTA_EXAMPLES_DIR));
    QStringList files;
    for (const QString &name : dir.entryList({QStringLiteral("*.mlo")}, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    return files;
}

// --- the documented JSON form ------------------------------------------------------

enum class Type { Int, Float, String, IntArray, Object, Array };

using Fields = std::map<QString, Type>;

const Fields &fontFields()
{
    // Each table lists the names that must be present and their types. expectFields checks only
    // listed names, so extra fields in the JSON are not rejected.
    static const Fields f = {{"height", Type::Int},           {"width", Type::Int},          {"escapement", Type::Int},
                             {"orientation", Type::Int},      {"weight", Type::Int},         {"italic", Type::Int},
                             {"underline", Type::Int},        {"strike_out", Type::Int},     {"char_set", Type::Int},
                             {"out_precision", Type::Int},    {"clip_precision", Type::Int}, {"quality", Type::Int},
                             {"pitch_and_family", Type::Int}, {"face_name", Type::String}};
    return f;
}

const Fields &topFields()
{
    static const Fields f = {{"version", Type::Int},       {"reserved_entries", Type::Array},
                             {"paper_size", Type::Int},    {"orientation", Type::Int},
                             {"paper_source", Type::Int},  {"page_width", Type::Int},
                             {"page_height", Type::Int},   {"left_margin", Type::Int},
                             {"top_margin", Type::Int},    {"right_margin", Type::Int},
                             {"bottom_margin", Type::Int}, {"page_count", Type::Int},
                             {"text", Type::Object},       {"parts", Type::Array},
                             {"pictures", Type::Array}};
    return f;
}

const Fields &reservedEntryFields()
{
    static const Fields f
        = {{"int32", Type::Int}, {"int16", Type::Int}, {"uint8", Type::Int}, {"string", Type::String}};
    return f;
}

const Fields &textFields()
{
    static const Fields f = {{"text_rectangle", Type::IntArray},
                             {"reserved", Type::Int},
                             {"margins", Type::IntArray},
                             {"default_line_spacing_value", Type::Int},
                             {"default_line_spacing_preset", Type::Int},
                             {"row_count", Type::Int},
                             {"page_count", Type::Int},
                             {"next_key", Type::Int},
                             {"caret", Type::Int},
                             {"anchor", Type::Int},
                             {"row_heights", Type::IntArray},
                             {"cells", Type::Array}};
    return f;
}

const Fields &cellFields()
{
    static const Fields f = {{"code_word", Type::Int},
                             {"display_text", Type::String},
                             {"font", Type::Object},
                             {"reserved", Type::Int},
                             {"colour", Type::Int},
                             {"box", Type::IntArray},
                             {"glyph_box", Type::IntArray},
                             {"width", Type::Int},
                             {"height", Type::Int},
                             {"extra_width", Type::Float},
                             {"stretched", Type::Int},
                             {"connector_text", Type::String},
                             {"column", Type::Int},
                             {"row", Type::Int},
                             {"page", Type::Int},
                             {"key", Type::Int},
                             {"line_spacing_preset", Type::Int},
                             {"line_spacing_value", Type::Int},
                             {"column_spacing_preset", Type::Int},
                             {"column_spacing_value", Type::Int},
                             {"text_underlines", Type::Int},
                             {"channel", Type::Int},
                             {"program", Type::Int},
                             {"volume", Type::Int},
                             {"balance", Type::Int},
                             {"tempo", Type::Int},
                             {"transpose", Type::Int},
                             {"legacy_values", Type::IntArray}};
    return f;
}

const Fields &partFields()
{
    static const Fields f = {{"rect", Type::IntArray},   {"style", Type::Int},         {"line_colour", Type::Int},
                             {"text_colour", Type::Int}, {"reserved_a", Type::String}, {"reserved_b", Type::String},
                             {"kind", Type::Int},        {"font", Type::Object},       {"text", Type::String},
                             {"line_width", Type::Int},  {"reserved_word", Type::Int}, {"anchor_mode", Type::Int}};
    return f;
}

const Fields &pictureFields()
{
    static const Fields f = {{"key", Type::Int}, {"length", Type::Int}};
    return f;
}

// Integers in the JSON text have no fraction or exponent; QJsonValue keeps
// only doubles, so whole values stand for them.
bool isWhole(const QJsonValue &v)
{
    // A double that survives a round trip through int64_t unchanged has no fraction; for example,
    // 3.0 passes and 2.5 (which becomes 2) fails. A literal 3.0 in the text also passes, which is
    // why the dump test also checks the raw text.
    return v.isDouble() && v.toDouble() == static_cast<double>(static_cast<int64_t>(v.toDouble()));
}

bool hasType(const QJsonValue &v, Type type)
{
    switch (type) {
    case Type::Int:
        return isWhole(v);
    case Type::Float:
        // Float accepts any number, whole ones included.
        return v.isDouble();
    case Type::String:
        return v.isString();
    case Type::Object:
        return v.isObject();
    case Type::Array:
        return v.isArray();
    // An empty array counts as an IntArray.
    case Type::IntArray: {
        if (!v.isArray())
            return false;
        for (const QJsonValue &item : v.toArray())
            if (!isWhole(item))
                return false;
        return true;
    }
    }
    // Reached only for a value outside the enumerators.
    return false;
}

// Every field of `fields` present in `object` with its type; failures name
// the place, e.g. "parts[2].font.face_name".
void expectFields(const QJsonObject &object, const Fields &fields, const QString &where)
{
    for (const auto &[name, type] : fields) {
        const QString place = where + QLatin1Char('.') + name;
        // An ASSERT failure here returns from expectFields only. The rest of this object's fields
        // are skipped, but the caller goes on to check the other objects.
        ASSERT_TRUE(object.contains(name)) << "missing " << qPrintable(place);
        EXPECT_TRUE(hasType(object.value(name), type)) << "wrong type of " << qPrintable(place);
    }
}

void expectDumpForm(const QJsonObject &root)
{
    expectFields(root, topFields(), QStringLiteral("$"));
    const QJsonArray reserved = root.value(QStringLiteral("reserved_entries")).toArray();
    // Exactly eight reserved entries, each one then checked for its own four fields.
    EXPECT_EQ(reserved.size(), 8);
    for (int i = 0; i < reserved.size(); ++i)
        expectFields(reserved[i].toObject(), reservedEntryFields(), QStringLiteral("$.reserved_entries[%1]").arg(i));

    const QJsonObject text = root.value(QStringLiteral("text")).toObject();
    expectFields(text, textFields(), QStringLiteral("$.text"));
    EXPECT_EQ(text.value(QStringLiteral("text_rectangle")).toArray().size(), 4);
    EXPECT_EQ(text.value(QStringLiteral("margins")).toArray().size(), 4);
    const QJsonArray cells = text.value(QStringLiteral("cells")).toArray();
    // The ASSERT ends expectDumpForm, not the test, when the score has no cells.
    ASSERT_FALSE(cells.isEmpty());
    for (int i = 0; i < cells.size(); ++i) {
        const QString where = QStringLiteral("$.text.cells[%1]").arg(i);
        const QJsonObject cell = cells[i].toObject();
        expectFields(cell, cellFields(), where);
        expectFields(cell.value(QStringLiteral("font")).toObject(), fontFields(), where + QStringLiteral(".font"));
        // Every cell carries exactly 100 legacy values.
        EXPECT_EQ(cell.value(QStringLiteral("legacy_values")).toArray().size(), 100) << qPrintable(where);
        EXPECT_EQ(cell.value(QStringLiteral("box")).toArray().size(), 4) << qPrintable(where);
    }

    const QJsonArray parts = root.value(QStringLiteral("parts")).toArray();
    for (int i = 0; i < parts.size(); ++i) {
        const QString where = QStringLiteral("$.parts[%1]").arg(i);
        const QJsonObject part = parts[i].toObject();
        expectFields(part, partFields(), where);
        expectFields(part.value(QStringLiteral("font")).toObject(), fontFields(), where + QStringLiteral(".font"));
        for (const char *reservedName : {"reserved_a", "reserved_b"}) {
            // Both reserved strings of a part are 32 characters long.
            EXPECT_EQ(part.value(QLatin1String(reservedName)).toString().size(), 32)
                << qPrintable(where) << "." << reservedName;
        }
    }
    const QJsonArray pictures = root.value(QStringLiteral("pictures")).toArray();
    for (int i = 0; i < pictures.size(); ++i)
        expectFields(pictures[i].toObject(), pictureFields(), QStringLiteral("$.pictures[%1]").arg(i));
}

QJsonObject parseDump(const QByteArray &bytes, QString *error)
{
    QJsonParseError parse;
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &parse);
    // Both a parse error and a root that is not an object give an empty QJsonObject, with the
    // message in *error. The error pointer must not be null.
    if (parse.error != QJsonParseError::NoError || !json.isObject()) {
        *error = parse.errorString();
        return {};
    }
    return json.object();
}

} // namespace

// At least three examples, so the tests below cannot pass over an empty directory.
TEST(Examples, thereAreExampleScores) { EXPECT_GE(exampleFiles().size(), 3); }

TEST(Examples, dumpHasEveryDocumentedFieldWithItsType)
{
    for (const QString &file : exampleFiles()) {
        SCOPED_TRACE(qPrintable(file));
        const ProgramRun run = runProgram({QStringLiteral("--dump"), file});
        ASSERT_FALSE(run.crashed);
        ASSERT_EQ(run.exitCode, 0) << run.err.constData();
        // A successful dump writes nothing to stderr.
        EXPECT_TRUE(run.err.isEmpty()) << run.err.constData();
        QString error;
        const QJsonObject root = parseDump(run.out, &error);
        // Emptiness stands for failure, so a dump of {} would also stop the test here.
        ASSERT_FALSE(root.isEmpty()) << qPrintable(error);
        expectDumpForm(root);
        // Numbers are written as integers; only the layout's extra width is
        // a float (QJsonDocument reads both alike, so look at the text).
        static const QRegularExpression number(QStringLiteral("\"(\\w+)\"\\s*:\\s*-?\\d+[.eE]|[\\[,]\\s*-?\\d+[.eE]"));
        for (auto it = number.globalMatch(QString::fromUtf8(run.out)); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            EXPECT_EQ(m.captured(1), QStringLiteral("extra_width")) << "not an integer: " << qPrintable(m.captured(0));
        }
        // Every example is typed with a title part and lyrics in a text font.
        EXPECT_GE(root.value(QStringLiteral("parts")).toArray().size(), 3);
        // The version field must equal this exact stamp.
        EXPECT_EQ(root.value(QStringLiteral("version")).toInt(), 20160601);
    }
}

TEST(Examples, saveAndReopenGiveTheSameDump)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QString &file : exampleFiles()) {
        SCOPED_TRACE(qPrintable(file));
        const QByteArray original = readFile(file);
        const ProgramRun first = runProgram({QStringLiteral("--dump"), file});
        ASSERT_EQ(first.exitCode, 0) << first.err.constData();

        const QString copy = dir.filePath(QStringLiteral("copy.mlo"));
        // Removes the copy left by the previous example, so the export below writes a fresh file.
        QFile::remove(copy);
        const ProgramRun exported = runProgram({QStringLiteral("--export"), copy, file});
        ASSERT_EQ(exported.exitCode, 0) << exported.err.constData();
        const ProgramRun second = runProgram({QStringLiteral("--dump"), copy});
        ASSERT_EQ(second.exitCode, 0) << second.err.constData();
        // Compared as parsed documents, so whitespace and key order in the two dumps do not
        // matter.
        EXPECT_EQ(QJsonDocument::fromJson(first.out), QJsonDocument::fromJson(second.out));

        // The JSON export writes what --dump prints.
        const QString json = dir.filePath(QStringLiteral("copy.json"));
        // The .json extension makes the export write the same JSON that --dump prints.
        const ProgramRun asJson = runProgram({QStringLiteral("--export"), json, file});
        ASSERT_EQ(asJson.exitCode, 0) << asJson.err.constData();
        EXPECT_EQ(QJsonDocument::fromJson(readFile(json)), QJsonDocument::fromJson(first.out));

        // Neither the dump nor the exports may change the input file.
        EXPECT_EQ(readFile(file), original) << "the input file was changed";
    }
}

// The fonts, glyph tables and settings the program reads a score with
// (ProgramServices), so cells measure as they do in the editor.

// Opened in the editor, a slur finds the two notes under its lower corners
// and so moves with them when the notes before it are edited.
TEST(Examples, slursFollowTheirTwoNotes)
{
    // The services live for the whole test, so every document below is opened with them.
    const ProgramServices services(ProgramServices::Mode::Batch);
    int slurs = 0;
    for (const QString &file : exampleFiles()) {
        SCOPED_TRACE(qPrintable(file));
        CMelontaDoc doc;
        ASSERT_TRUE(doc.openDocument(file));
        for (int i = 0; i < doc.parts().count(); ++i) {
            ScorePart &part = doc.parts().at(i);
            // Only parts of the Arch kind count as slurs.
            if (part.kindCode() != PartKind::Arch)
                continue;
            ++slurs;
            std::vector<int> cells;
            // computeAnchors returns how many notes it anchored and fills cells with their
            // indices; a slur must anchor exactly two.
            EXPECT_EQ(NoteAnchoring::computeAnchors(part, doc.text(), &cells), 2) << "slur " << i;
            // The indices are compared only when two were filled, so a wrong count cannot lead to
            // reading past the vector.
            if (cells.size() == 2) {
                EXPECT_EQ(cells[1], cells[0] + 1) << "slur " << i << " should join neighbouring notes";
            }
        }
    }
    // At least one slur across all examples, so the test cannot pass with nothing to check.
    EXPECT_GT(slurs, 0);
}

TEST(Examples, badInputEndsWithOneLineAndTouchesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QStringList examples = exampleFiles();
    ASSERT_FALSE(examples.isEmpty());
    const QByteArray good = readFile(examples.first());
    // More than 16 bytes, so cutting the file in half still leaves a non-trivial prefix.
    ASSERT_GT(good.size(), 16);

    // A whole score cut in half.
    const QString truncated = dir.filePath(QStringLiteral("truncated.mlo"));
    ASSERT_TRUE(writeFile(truncated, good.left(good.size() / 2)));
    // Bytes that are no score at all (a fixed seed, so a failure repeats).
    QByteArray noise(4096, '\0');
    // A fixed seed gives the same 4096 bytes on every run.
    QRandomGenerator random(20160601);
    for (char &byte : noise)
        byte = static_cast<char>(random.bounded(256));
    const QString randomBytes = dir.filePath(QStringLiteral("random.mlo"));
    ASSERT_TRUE(writeFile(randomBytes, noise));
    // A well-formed file whose record carries a later version stamp.
    QByteArray record;
    // The first example's record is read through ScoreFile and written back the same way, so only
    // the stamp differs from a valid file.
    ASSERT_TRUE(ScoreFile::read(examples.first(), &record));
    ASSERT_GE(record.size(), 4);
    const int32_t later = 20991231;
    // Writes the stamp into the record's first four bytes, low byte first: byte i takes bits 8i to
    // 8i + 7.
    for (int i = 0; i < 4; ++i)
        record[i] = static_cast<char>((later >> (8 * i)) & 0xFF);
    const QString newer = dir.filePath(QStringLiteral("newer.mlo"));
    ASSERT_TRUE(ScoreFile::write(newer, record));
    // An empty file.
    const QString empty = dir.filePath(QStringLiteral("empty.mlo"));
    ASSERT_TRUE(writeFile(empty, QByteArray()));

    // Never created, so every case that reads it meets a missing file.
    const QString missing = dir.filePath(QStringLiteral("missing.mlo"));
    const QString out = dir.filePath(QStringLiteral("out.png"));
    const QString outMlo = dir.filePath(QStringLiteral("out.mlo"));
    const QString outOdd = dir.filePath(QStringLiteral("out.xyz"));
    const struct {
        const char *name;
        QStringList arguments;
        // Cases with an empty output have no file to check for.
        QString output; // must not exist afterwards
    } cases[] = {
        {"missing file, dump", {QStringLiteral("--dump"), missing}, {}},
        {"missing file, export", {QStringLiteral("--export"), out, missing}, out},
        {"truncated file, dump", {QStringLiteral("--dump"), truncated}, {}},
        {"truncated file, export", {QStringLiteral("--export"), outMlo, truncated}, outMlo},
        {"random bytes, dump", {QStringLiteral("--dump"), randomBytes}, {}},
        {"random bytes, export", {QStringLiteral("--export"), out, randomBytes}, out},
        {"newer version, dump", {QStringLiteral("--dump"), newer}, {}},
        {"newer version, export", {QStringLiteral("--export"), outMlo, newer}, outMlo},
        {"empty file", {QStringLiteral("--dump"), empty}, {}},
        {"unknown output extension", {QStringLiteral("--export"), outOdd, examples.first()}, outOdd},
        {"no output extension",
         {QStringLiteral("--export"), dir.filePath(QStringLiteral("out")), examples.first()},
         dir.filePath(QStringLiteral("out"))},
        {"dump without a file", {QStringLiteral("--dump")}, {}},
    };
    // The bytes of every input that exists, taken before the runs. After each case, every input
    // must still hold these bytes, not only the one that case used.
    const std::map<QString, QByteArray> inputs
        = {{truncated, readFile(truncated)}, {randomBytes, noise}, {newer, readFile(newer)}, {examples.first(), good}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = runProgram(c.arguments);
        ASSERT_FALSE(run.crashed);
        EXPECT_NE(run.exitCode, 0);
        // A failing run prints nothing on stdout.
        EXPECT_TRUE(run.out.isEmpty()) << run.out.left(200).constData();
        // One line: text, then the single newline that ends it.
        EXPECT_GT(run.err.size(), 1);
        EXPECT_TRUE(run.err.endsWith('\n')) << run.err.constData();
        // Together with size > 1 and the trailing newline, a single newline means exactly one
        // non-empty line.
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.constData();
        if (!c.output.isEmpty()) {
            EXPECT_FALSE(QFile::exists(c.output)) << "an output was written";
        }
        for (const auto &[path, bytes] : inputs) {
            EXPECT_EQ(readFile(path), bytes) << qPrintable(path) << " was changed";
        }
    }
}

TEST(Examples, helpAndUnknownOptionsAreAnsweredWithoutADisplay)
{
    // No platform at all: asking for the editor's window here would abort.
    const auto runBare = [](const QStringList &arguments) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(name));
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(MELONTA_PROGRAM), arguments);
        ProgramRun run;
        // A timeout or an abnormal exit counts as crashed, and a process still running is killed
        // and waited for.
        run.crashed = !process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit;
        if (run.crashed) {
            process.kill();
            process.waitForFinished();
        }
        // The exit code and output are read even after a kill, unlike in runProgram.
        run.exitCode = process.exitCode();
        run.out = process.readAllStandardOutput();
        run.err = process.readAllStandardError();
        return run;
    };
    for (const char *help : {"--help", "-h"}) {
        SCOPED_TRACE(help);
        const ProgramRun run = runBare({QString::fromLatin1(help)});
        ASSERT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.err.isEmpty()) << run.err.constData();
        EXPECT_TRUE(run.out.startsWith("usage:")) << run.out.constData();
        // The usage text must list the export form with its options.
        EXPECT_TRUE(run.out.contains("--export OUT IN.mlo [--zoom Z]"));
    }
    for (const QStringList &arguments :
         {QStringList{QStringLiteral("--frobnicate")}, QStringList{QStringLiteral("-x"), exampleFiles().value(0)}}) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const ProgramRun run = runBare(arguments);
        ASSERT_FALSE(run.crashed);
        // Unknown options end the program with exit code 2, and the message names the option in
        // quotes and includes the usage text.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains("unknown option \"" + arguments.first().toUtf8() + "\"")) << run.err.constData();
        EXPECT_TRUE(run.err.contains("usage:"));
    }
}
