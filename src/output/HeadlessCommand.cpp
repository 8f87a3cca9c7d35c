#include "output/HeadlessCommand.h"

#include "document/ScoreText.h"
#include "document/UserMessages.h"
#include "exchange/MusicXmlExport.h"
#include "exchange/MusicXmlImport.h"
#include "midi/MidiExport.h"
#include "output/DocumentImage.h"
#include "output/ImageExport.h"
#include "output/PagePainter.h"
#include "output/PageSetup.h"
#include "output/PagedOutput.h"
#include "score/CMelontaDoc.h"
#include "score/ScoreJson.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QSaveFile>
#include <cmath>
#include <cstdio>

namespace melonta {
namespace {

// The one-line reminder that ends an argument error of a headless command;
// usageText() has the whole story.
constexpr auto kUsage
    = "usage: melonta --dump IN.mlo | melonta --export OUT IN.mlo [--zoom Z] | melonta --export-dir DIR "
      "--format EXT IN... | melonta --print IN.mlo [--printer NAME] | melonta --dump-schedule IN.mlo [--from N --to M] "
      "| melonta --export OUT.mlo IN.musicxml [--part N] "
      "(see melonta --help)";

// What --export writes, by OUT's extension. New output formats are added
// here; the usage text and the format check follow this list.
const QStringList kExportFormats
    = {QStringLiteral("json"),     QStringLiteral("mlo"), QStringLiteral("pdf"),  QStringLiteral("svg"),
       QStringLiteral("png"),      QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("bmp"),
       QStringLiteral("tiff"),     QStringLiteral("gif"), QStringLiteral("mid"),  QStringLiteral("wav"),
       QStringLiteral("musicxml"), QStringLiteral("mxl")};

// The options that make the command line a headless command.
bool isHeadlessOption(const QString &arg)
{
    return arg == QLatin1String("--dump") || arg == QLatin1String("--export") || arg == QLatin1String("--export-dir")
           || arg == QLatin1String("--print") || arg == QLatin1String("--dump-schedule");
}

// Options of Qt's application objects, which remove them from the
// arguments themselves: those followed by a value and those without one.
// Qt takes them with one dash or two.
const QStringList kQtValueOptions = {
    QStringLiteral("platform"),
    QStringLiteral("platformpluginpath"),
    QStringLiteral("platformtheme"),
    QStringLiteral("plugin"),
    QStringLiteral("qwindowgeometry"),
    QStringLiteral("geometry"),
    QStringLiteral("qwindowicon"),
    QStringLiteral("icon"),
    QStringLiteral("qwindowtitle"),
    QStringLiteral("title"),
    QStringLiteral("session"),
    QStringLiteral("display"),
    QStringLiteral("name"),
    QStringLiteral("visual"),
    QStringLiteral("style"),
    QStringLiteral("stylesheet"),
    QStringLiteral("qmljsdebugger"),
};
const QStringList kQtFlagOptions = {
    QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
    QStringLiteral("dograb"),  QStringLiteral("sync"),        QStringLiteral("testability"),
};

// How many values follow one of Qt's options ("-style=fusion" carries its
// value itself); -1 when the argument is none of them.
int qtOptionValues(const QString &arg)
{
    QString name = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
    if (const qsizetype equals = name.indexOf(QLatin1Char('=')); equals > 0)
        return kQtValueOptions.contains(name.left(equals)) ? 0 : -1;
    if (kQtValueOptions.contains(name))
        return 1;
    return kQtFlagOptions.contains(name) ? 0 : -1;
}

bool isHelpOption(const QString &arg) { return arg == QLatin1String("--help") || arg == QLatin1String("-h"); }

// Messages must stay on one line each in a terminal or a log.
QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text.trimmed();
}

// Warnings raised while reading (a missing font face, say) go to stderr as
// one line each; they do not make the command fail.
class StderrWarnings final : public MessageSink {
public:
    void showMessage(const QString &text) override
    {
        std::fprintf(stderr, "melonta: warning: %s\n", oneLine(text).toUtf8().constData());
    }
};

// Qt's own notes (a missing runtime directory, font fallbacks) would add
// lines to the one line a failed command prints; only its critical and
// fatal messages get through.
void quietQtMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "melonta: %s\n", oneLine(message).toUtf8().constData());
}

struct Arguments {
    enum class Mode { None, Dump, Export, ExportDir, Print, DumpSchedule } mode = Mode::None;
    QString input;
    QString output;
    double zoom = 1.0;
    QStringList inputs; // --export-dir
    QString format; // --export-dir
    QString printer; // --print
    bool printerGiven = false;
    int from = 0; // --dump-schedule: first and last cell, -1 for the end
    int to = -1;
    bool rangeGiven = false;
    int part = 1; // --part: the MusicXML part an import reads
    bool partGiven = false;
};

bool parseArguments(const QStringList &args, Arguments *parsed, QString *error)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &arg = args[i];
        const auto need = [&](qsizetype n) {
            if (i + n < args.size())
                return true;
            *error = QStringLiteral("%1 needs %2 argument%3; %4")
                         .arg(arg)
                         .arg(n)
                         .arg(n > 1 ? "s" : "")
                         .arg(QLatin1String(kUsage));
            return false;
        };
        if (isHeadlessOption(arg)) {
            if (parsed->mode != Arguments::Mode::None) {
                *error = QStringLiteral("only one of --dump, --export, --export-dir and --print may be given; %1")
                             .arg(QLatin1String(kUsage));
                return false;
            }
            if (arg == QLatin1String("--export-dir")) {
                if (!need(1))
                    return false;
                parsed->mode = Arguments::Mode::ExportDir;
                parsed->output = args[++i];
            } else if (arg == QLatin1String("--print")) {
                if (!need(1))
                    return false;
                parsed->mode = Arguments::Mode::Print;
                parsed->input = args[++i];
            } else if (arg == QLatin1String("--dump-schedule")) {
                if (!need(1))
                    return false;
                parsed->mode = Arguments::Mode::DumpSchedule;
                parsed->input = args[++i];
            } else if (arg == QLatin1String("--dump")) {
                if (!need(1))
                    return false;
                parsed->mode = Arguments::Mode::Dump;
                parsed->input = args[++i];
            } else {
                if (!need(2))
                    return false;
                parsed->mode = Arguments::Mode::Export;
                parsed->output = args[++i];
                parsed->input = args[++i];
            }
        } else if (arg == QLatin1String("--zoom")) {
            if (!need(1))
                return false;
            bool ok = false;
            const double zoom = args[++i].toDouble(&ok);
            if (!ok || !std::isfinite(zoom) || zoom <= 0.0 || zoom > 16.0) {
                *error = QStringLiteral("--zoom wants a number above 0 and at most 16, not \"%1\"").arg(args[i]);
                return false;
            }
            parsed->zoom = zoom;
        } else if (arg == QLatin1String("--format")) {
            if (!need(1))
                return false;
            parsed->format = args[++i].toLower();
            if (parsed->format.startsWith(QLatin1Char('.')))
                parsed->format.remove(0, 1);
        } else if (arg == QLatin1String("--from") || arg == QLatin1String("--to")) {
            if (!need(1))
                return false;
            bool ok = false;
            const int cell = args[++i].toInt(&ok);
            if (!ok || cell < 0) {
                *error = QStringLiteral("%1 wants a cell number from 0 on, not \"%2\"").arg(arg, args[i]);
                return false;
            }
            (arg == QLatin1String("--from") ? parsed->from : parsed->to) = cell;
            parsed->rangeGiven = true;
        } else if (arg == QLatin1String("--part")) {
            if (!need(1))
                return false;
            bool ok = false;
            const int part = args[++i].toInt(&ok);
            if (!ok || part < 1) {
                *error = QStringLiteral("--part wants a part number from 1 on, not \"%1\"").arg(args[i]);
                return false;
            }
            parsed->part = part;
            parsed->partGiven = true;
        } else if (arg == QLatin1String("--printer")) {
            if (!need(1))
                return false;
            parsed->printer = args[++i];
            parsed->printerGiven = true;
        } else if (parsed->mode == Arguments::Mode::ExportDir && !arg.startsWith(QLatin1Char('-'))) {
            parsed->inputs << arg;
        } else {
            *error = QStringLiteral("unknown argument \"%1\"; %2").arg(arg, QLatin1String(kUsage));
            return false;
        }
    }
    if (parsed->mode == Arguments::Mode::None) {
        *error = QLatin1String(kUsage);
        return false;
    }
    if (parsed->mode == Arguments::Mode::ExportDir && (parsed->format.isEmpty() || parsed->inputs.isEmpty())) {
        *error = QStringLiteral("--export-dir needs --format EXT and at least one input file; %1")
                     .arg(QLatin1String(kUsage));
        return false;
    }
    if (!parsed->format.isEmpty() && parsed->mode != Arguments::Mode::ExportDir) {
        *error = QStringLiteral("--format belongs to --export-dir; %1").arg(QLatin1String(kUsage));
        return false;
    }
    if (parsed->rangeGiven && parsed->mode != Arguments::Mode::DumpSchedule) {
        *error = QStringLiteral("--from and --to belong to --dump-schedule; %1").arg(QLatin1String(kUsage));
        return false;
    }
    if (parsed->partGiven && (parsed->mode != Arguments::Mode::Export || !exchange::isMusicXmlFile(parsed->input))) {
        *error = QStringLiteral("--part belongs to --export with a MusicXML input; %1").arg(QLatin1String(kUsage));
        return false;
    }
    if (parsed->printerGiven && parsed->mode != Arguments::Mode::Print) {
        *error = QStringLiteral("--printer belongs to --print; %1").arg(QLatin1String(kUsage));
        return false;
    }
    return true;
}

bool writeAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    *error = QStringLiteral("cannot write \"%1\": %2").arg(path, file.errorString());
    return false;
}

// The check of an output format: empty when it is written, else the message.
QString formatProblem(const QString &format, const QString &output)
{
    if (kExportFormats.contains(format))
        return {};
    const QString available = QLatin1Char('.') + kExportFormats.join(QLatin1String(", ."));
    return format.isEmpty()
               ? QStringLiteral("cannot tell the output format of \"%1\": give it an extension (%2)")
                     .arg(output, available)
               : QStringLiteral("export to .%1 is not available yet (available: %2)").arg(format, available);
}

// Each line MusicXML could not carry over is a warning of its own.
void showWarnings(const QStringList &warnings)
{
    for (const QString &line : warnings)
        UserMessages::show(line);
}

// Opens a score, or reads MusicXML (part `part`) into a fresh score.
bool openInput(CMelontaDoc &doc, const QString &input, int part, QString *error)
{
    if (exchange::isMusicXmlFile(input)) {
        QStringList warnings;
        if (!exchange::importMusicXml(input, part, doc, error, &warnings)) {
            *error = oneLine(*error);
            return false;
        }
        showWarnings(warnings);
        return true;
    }
    if (const FileResult opened = doc.openDocument(input); !opened) {
        *error = oneLine(opened.message);
        return false;
    }
    return true;
}

// Writes the open score in `format` (one of kExportFormats) to `path`.
bool convertDocument(CMelontaDoc &doc, const QString &input, const QString &path, const QString &format, double zoom,
                     QString *error)
{
    if (MidiExport::isExportFormat(format))
        return MidiExport::exportFile(doc, path, error, MidiExport::stderrProgress());
    if (format == QLatin1String("json"))
        return writeAtomically(path, ScoreJson::toJson(doc), error);
    if (format == QLatin1String("musicxml") || format == QLatin1String("mxl")) {
        QStringList warnings;
        const bool written = exchange::exportMusicXml(doc, path, error, &warnings);
        if (written)
            showWarnings(warnings);
        return written;
    }
    if (format == QLatin1String("mlo")) {
        if (const FileResult saved = doc.saveDocument(path); !saved) {
            *error = oneLine(saved.message);
            return false;
        }
        return true;
    }
    const QString title = QFileInfo(input).completeBaseName();
    if (format == QLatin1String("pdf"))
        return writePdf(PageSource::of(doc), PageSetup::fullPageLayoutOf(PageSetup::valuesOf(doc)), path, title, error);
    if (format == QLatin1String("svg"))
        return writeSvg(PageSource::of(doc), path, title, error);
    return ImageExport::exportDocument(PageSource::of(doc), zoom, path, error);
}

HeadlessPrintFunction g_printFunction = nullptr;

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLine line;
    qsizetype end = arguments.indexOf(QStringLiteral("--"));
    if (end < 0)
        end = arguments.size();
    // Help wins wherever it stands, even where a value was expected.
    for (qsizetype i = 0; i < end; ++i) {
        if (isHelpOption(arguments[i])) {
            line.kind = CommandLine::Kind::Help;
            return line;
        }
    }
    for (qsizetype i = 0; i < end; ++i) {
        const QString &arg = arguments[i];
        if (isHeadlessOption(arg)) {
            // The headless parser checks the rest and explains its own errors.
            line = CommandLine{};
            line.kind = CommandLine::Kind::Headless;
            return line;
        }
        if (!arg.startsWith(QLatin1Char('-'))) {
            line.files << arg;
            continue;
        }
        if (arg == QLatin1String("--no-splash")) {
            line.splash = false;
            continue;
        }
        if (const int values = qtOptionValues(arg); values >= 0) {
            i += values;
            continue;
        }
        if (line.badOption.isEmpty())
            line.badOption = arg;
    }
    for (qsizetype i = end + 1; i < arguments.size(); ++i)
        line.files << arguments[i];
    if (!line.badOption.isEmpty()) {
        line.kind = CommandLine::Kind::BadOption;
        line.files.clear();
    }
    return line;
}

CommandLine parseCommandLine(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return parseCommandLine(arguments);
}

const QStringList &exportFormats() { return kExportFormats; }

QString usageText()
{
    QString formats;
    for (const QString &format : kExportFormats)
        formats += QStringLiteral(" .") + format;
    return QStringLiteral(
               "usage:\n"
               "  melonta [--no-splash] [FILE.mlo ...]     start the editor and open the scores\n"
               "  melonta --dump IN.mlo                   print the score as JSON on standard output\n"
               "  melonta --export OUT IN.mlo [--zoom Z]  convert the score; OUT's extension chooses the format\n"
               "  melonta --export-dir DIR --format EXT [--zoom Z] IN.mlo ...\n"
               "                                          convert many scores into DIR, each to NAME.EXT\n"
               "  melonta --print IN.mlo [--printer NAME] print the score (on the default printer without NAME)\n"
               "  melonta --dump-schedule IN.mlo [--from N --to M]\n"
               "                                          print the playback schedule of cells N to M as JSON\n"
               "  melonta --export OUT IN.musicxml [--part N]\n"
               "                                          read part N (default 1) of a MusicXML score (.musicxml,\n"
               "                                          .xml, .mxl) as jianpu and write it, e.g. to OUT.mlo\n"
               "  melonta --help                          show this text\n"
               "\n"
               "export formats:%1\n"
               "  .pdf: one page of the score's paper per score page; .svg: all pages as one drawing;\n"
               "  images: all pages one under the other; .mid: Standard MIDI File; .wav: audio (44.1 kHz stereo)\n"
               "  .musicxml, .mxl: MusicXML 4.0 for staff-notation programs, one part per MIDI channel\n"
               "--zoom Z    scale of image output, above 0 and at most 16 (default 1)\n"
               "--          ends the options: later arguments are files even when they start with \"-\"\n"
               "Qt's own options (-platform, -style, -display ...) are accepted too.\n")
        .arg(formats);
}

int answerCommandLine(const CommandLine &line, FILE *out, FILE *err)
{
    switch (line.kind) {
    case CommandLine::Kind::Help:
        std::fputs(usageText().toUtf8().constData(), out);
        std::fflush(out);
        return HeadlessExit::Ok;
    case CommandLine::Kind::BadOption:
        std::fprintf(err, "melonta: unknown option \"%s\"\n%s", line.badOption.toLocal8Bit().constData(),
                     usageText().toUtf8().constData());
        std::fflush(err);
        return HeadlessExit::Unavailable;
    case CommandLine::Kind::Editor:
    case CommandLine::Kind::Headless:
        break;
    }
    return -1;
}

bool isHeadlessCommand(int argc, char **argv)
{
    return parseCommandLine(argc, argv).kind == CommandLine::Kind::Headless;
}

int runHeadlessCommand(const QStringList &arguments, QIODevice &out, QString *error)
{
    Arguments args;
    if (!parseArguments(arguments, &args, error))
        return HeadlessExit::Unavailable;

    if (args.mode == Arguments::Mode::ExportDir) {
        if (const QString problem = formatProblem(args.format, QStringLiteral("--format")); !problem.isEmpty()) {
            *error = problem;
            return HeadlessExit::Unavailable;
        }
        if (!QFileInfo(args.output).isDir()) {
            *error = QStringLiteral("the output folder \"%1\" does not exist").arg(args.output);
            return HeadlessExit::Failed;
        }
        // Each input on its own: a failure is one line and the others go on.
        QStringList failures;
        const QDir folder(args.output);
        for (const QString &input : std::as_const(args.inputs)) {
            const QString output
                = folder.filePath(QFileInfo(input).completeBaseName() + QLatin1Char('.') + args.format);
            CMelontaDoc doc;
            QString why;
            if (openInput(doc, input, 1, &why)) {
                if (convertDocument(doc, input, output, args.format, args.zoom, &why))
                    continue;
                why = oneLine(why);
            }
            failures << QStringLiteral("%1: %2").arg(input, why);
        }
        *error = failures.join(QLatin1Char('\n'));
        return failures.isEmpty() ? HeadlessExit::Ok : HeadlessExit::Failed;
    }

    const QString format = QFileInfo(args.output).suffix().toLower();
    if (args.mode == Arguments::Mode::Export) {
        if (const QString problem = formatProblem(format, args.output); !problem.isEmpty()) {
            *error = problem;
            return HeadlessExit::Unavailable;
        }
    }
    if (args.mode == Arguments::Mode::Print && !g_printFunction) {
        *error = QStringLiteral("printing is not available in this program");
        return HeadlessExit::Unavailable;
    }

    CMelontaDoc doc;
    if (!openInput(doc, args.input, args.part, error))
        return HeadlessExit::Failed;

    if (args.mode == Arguments::Mode::DumpSchedule)
        return MidiExport::dumpSchedule(doc, args.from, args.to, out, error) ? HeadlessExit::Ok : HeadlessExit::Failed;
    if (args.mode == Arguments::Mode::Dump) {
        const QByteArray json = ScoreJson::toJson(doc);
        if (out.write(json) != json.size()) {
            *error = QStringLiteral("cannot write the dump: %1").arg(out.errorString());
            return HeadlessExit::Failed;
        }
        return HeadlessExit::Ok;
    }
    if (args.mode == Arguments::Mode::Print) {
        if (!g_printFunction(doc, args.printer, error)) {
            *error = oneLine(*error);
            return HeadlessExit::Failed;
        }
        return HeadlessExit::Ok;
    }
    if (!convertDocument(doc, args.input, args.output, format, args.zoom, error)) {
        *error = oneLine(*error);
        return HeadlessExit::Failed;
    }
    return HeadlessExit::Ok;
}

void setHeadlessPrintFunction(HeadlessPrintFunction print) { g_printFunction = print; }

int runHeadless(int argc, char **argv, HeadlessServicesFactory services)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QtMessageHandler previousHandler = qInstallMessageHandler(quietQtMessages);
    QGuiApplication app(argc, argv);
    // The editor's names, so both use the same per-user settings copy.
    QGuiApplication::setOrganizationName(QStringLiteral("BrelotWorkshop"));
    QGuiApplication::setApplicationName(QStringLiteral("Melonta"));

    StderrWarnings warnings;
    UserMessages::setSink(&warnings);
    int code;
    {
        const std::unique_ptr<HeadlessServices> installed = services ? services() : nullptr;
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly)) {
            std::fputs("melonta: cannot write to standard output\n", stderr);
            UserMessages::setSink(nullptr);
            qInstallMessageHandler(previousHandler);
            return HeadlessExit::Failed;
        }
        QString error;
        code = runHeadlessCommand(QGuiApplication::arguments().mid(1), out, &error);
        out.flush();
        // Batch conversion reports each failed file on a line of its own.
        if (code != HeadlessExit::Ok)
            for (const QString &line : error.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                std::fprintf(stderr, "melonta: %s\n", oneLine(line).toUtf8().constData());
    }
    UserMessages::setSink(nullptr);
    qInstallMessageHandler(previousHandler);
    return code;
}

} // namespace melonta
