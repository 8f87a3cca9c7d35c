#include "output/HeadlessCommand.h"

#include "document/ScoreText.h"
#include "document/UserMessages.h"
#include "output/DocumentImage.h"
#include "output/PagePainter.h"
#include "score/CMelontaDoc.h"
#include "score/ScoreJson.h"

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
constexpr auto kUsage = "usage: melonta --dump IN.mlo | melonta --export OUT IN.mlo [--zoom Z] (see melonta --help)";

// What --export writes, by OUT's extension. New output formats are added
// here; the usage text and the format check follow this list.
const QStringList kExportFormats = {QStringLiteral("json"), QStringLiteral("mlo"), QStringLiteral("png")};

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
    enum class Mode { None, Dump, Export } mode = Mode::None;
    QString input;
    QString output;
    double zoom = 1.0;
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
        if (arg == QLatin1String("--dump") || arg == QLatin1String("--export")) {
            if (parsed->mode != Arguments::Mode::None) {
                *error = QStringLiteral("only one of --dump and --export may be given; %1").arg(QLatin1String(kUsage));
                return false;
            }
            if (arg == QLatin1String("--dump")) {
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
        } else {
            *error = QStringLiteral("unknown argument \"%1\"; %2").arg(arg, QLatin1String(kUsage));
            return false;
        }
    }
    if (parsed->mode == Arguments::Mode::None) {
        *error = QLatin1String(kUsage);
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

bool exportImage(const CMelontaDoc &doc, const QString &path, double zoom, QString *error)
{
    const QImage image = renderDocumentImage(PageSource::of(doc), zoom);
    if (image.isNull()) {
        *error = QStringLiteral("cannot make an image of %1 page(s) of %2 x %3 units at zoom %4 (too large or empty)")
                     .arg(doc.pageCount())
                     .arg(doc.pageWidth())
                     .arg(doc.pageHeight())
                     .arg(zoom);
        return false;
    }
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    QImageWriter writer(&file, "png");
    if (!writer.write(image)) {
        *error = QStringLiteral("cannot write \"%1\": %2").arg(path, writer.errorString());
        return false;
    }
    if (!file.commit()) {
        *error = QStringLiteral("cannot write \"%1\": %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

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
        if (arg == QLatin1String("--dump") || arg == QLatin1String("--export")) {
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
               "  melonta --help                          show this text\n"
               "\n"
               "export formats:%1\n"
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

    const QString format = QFileInfo(args.output).suffix().toLower();
    if (args.mode == Arguments::Mode::Export && !kExportFormats.contains(format)) {
        const QString available = QLatin1Char('.') + kExportFormats.join(QLatin1String(", ."));
        *error = format.isEmpty()
                     ? QStringLiteral("cannot tell the output format of \"%1\": give it an extension (%2)")
                           .arg(args.output, available)
                     : QStringLiteral("export to .%1 is not available yet (available: %2)").arg(format, available);
        return HeadlessExit::Unavailable;
    }

    CMelontaDoc doc;
    if (const FileResult opened = doc.openDocument(args.input); !opened) {
        *error = oneLine(opened.message);
        return HeadlessExit::Failed;
    }

    if (args.mode == Arguments::Mode::Dump) {
        const QByteArray json = ScoreJson::toJson(doc);
        if (out.write(json) != json.size()) {
            *error = QStringLiteral("cannot write the dump: %1").arg(out.errorString());
            return HeadlessExit::Failed;
        }
        return HeadlessExit::Ok;
    }
    if (format == QLatin1String("json"))
        return writeAtomically(args.output, ScoreJson::toJson(doc), error) ? HeadlessExit::Ok : HeadlessExit::Failed;
    if (format == QLatin1String("mlo")) {
        if (const FileResult saved = doc.saveDocument(args.output); !saved) {
            *error = oneLine(saved.message);
            return HeadlessExit::Failed;
        }
        return HeadlessExit::Ok;
    }
    return exportImage(doc, args.output, args.zoom, error) ? HeadlessExit::Ok : HeadlessExit::Failed;
}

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
        if (code != HeadlessExit::Ok)
            std::fprintf(stderr, "melonta: %s\n", oneLine(error).toUtf8().constData());
    }
    UserMessages::setSink(nullptr);
    qInstallMessageHandler(previousHandler);
    return code;
}

} // namespace melonta
