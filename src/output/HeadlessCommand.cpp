#include "output/HeadlessCommand.h"

#include "document/ScoreText.h"
#include "document/UserMessages.h"
#include "output/PageRenderer.h"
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

constexpr auto kUsage = "usage: melonta --dump IN.mlo | melonta --export OUT IN.mlo [--zoom Z]";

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
                         .arg(arg).arg(n).arg(n > 1 ? "s" : "").arg(QLatin1String(kUsage));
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
    PageSource source;
    // The renderer lays nothing out; it only reads the text.
    source.text = const_cast<ScoreText *>(&doc.text());
    source.parts = &doc.parts();
    source.pictures = &doc.pictures();
    source.pageWidth = doc.pageWidth();
    source.pageHeight = doc.pageHeight();
    source.pageCount = doc.pageCount();
    const QImage image = renderDocumentImage(source, zoom);
    if (image.isNull()) {
        *error = QStringLiteral("cannot make an image of %1 page(s) of %2 x %3 units at zoom %4 (too large or empty)")
                     .arg(doc.pageCount()).arg(doc.pageWidth()).arg(doc.pageHeight()).arg(zoom);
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

bool isHeadlessCommand(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--dump" || arg == "--export")
            return true;
    }
    return false;
}

int runHeadlessCommand(const QStringList &arguments, QIODevice &out, QString *error)
{
    Arguments args;
    if (!parseArguments(arguments, &args, error))
        return HeadlessExit::Unavailable;

    const QString format = QFileInfo(args.output).suffix().toLower();
    if (args.mode == Arguments::Mode::Export && format != QLatin1String("json")
        && format != QLatin1String("mlo") && format != QLatin1String("png")) {
        *error = format.isEmpty()
                     ? QStringLiteral("cannot tell the output format of \"%1\": give it an extension (.json, .mlo or .png)").arg(args.output)
                     : QStringLiteral("export to .%1 is not available yet (available: .json, .mlo, .png)").arg(format);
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
