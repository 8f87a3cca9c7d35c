#pragma once
// The program's command line: which of editor, headless command and usage
// text it asks for, and the commands without a window: --dump IN.mlo
// prints the score as JSON; --export OUT IN.mlo [--zoom Z] converts it by
// OUT's extension (exportFormats()); --export-dir DIR --format EXT IN...
// converts many scores in one run; --print IN.mlo [--printer NAME] prints.
// Headless commands run on Qt's offscreen
// platform when no platform is set, and end with a non-zero code and one
// line on stderr on failure.

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <memory>

namespace melonta {

// Keeps the program's services (fonts, glyph tables, settings) installed
// while a headless command runs; the program supplies one, tests need not.
class HeadlessServices {
public:
    virtual ~HeadlessServices() = default;
};
using HeadlessServicesFactory = std::unique_ptr<HeadlessServices> (*)();

// Exit codes of the headless commands.
namespace HeadlessExit {
constexpr int Ok = 0;
constexpr int Failed = 1; // unreadable input, output not written
constexpr int Unavailable = 2; // bad arguments or a format not offered yet
} // namespace HeadlessExit

// What the program was asked to do by its command line, decided before any
// application object exists, so --help and mistyped options are answered
// without a display.
struct CommandLine {
    enum class Kind {
        Editor, // start the editor with `files`
        Headless, // --dump or --export: runHeadless() parses the rest
        Help, // --help or -h anywhere before "--"
        BadOption // an option the program does not know (`badOption`)
    };
    Kind kind = Kind::Editor;
    QString badOption;
    QStringList files; // Editor: the scores to open, in order
    bool splash = true; // Editor: false with --no-splash
};

// `arguments` without the program name. Qt's own options (-platform,
// -style, -display ...) are known; "--" ends the options, so a file whose
// name starts with "-" can still be opened.
CommandLine parseCommandLine(const QStringList &arguments);
CommandLine parseCommandLine(int argc, char **argv);

// The file extensions --export writes (lower case, without the dot).
const QStringList &exportFormats();

// The usage text --help prints (several lines, ending with a newline).
QString usageText();

// For Help and BadOption: prints the usage to `out` (Help) or the unknown
// option and the usage to `err` (BadOption) and answers the exit code
// (0 or HeadlessExit::Unavailable). -1 for the kinds that run.
int answerCommandLine(const CommandLine &line, FILE *out, FILE *err);

bool isHeadlessCommand(int argc, char **argv);

// Prints a score on the named printer (the default printer for an empty
// name). Print support belongs to the program's widget half, which hands
// it over before running --print; without one --print is unavailable.
class CMelontaDoc;
using HeadlessPrintFunction = bool (*)(const CMelontaDoc &document, const QString &printer, QString *error);
void setHeadlessPrintFunction(HeadlessPrintFunction print);

// Runs the command in `arguments` (without the program name). `out`
// receives what --dump prints; on failure *error holds the line to show
// (--export-dir: one line per failed input, separated by newlines).
int runHeadlessCommand(const QStringList &arguments, QIODevice &out, QString *error);

// The entry point from main(): makes the application object (offscreen
// platform when QT_QPA_PLATFORM is unset), installs the services and runs
// the command with stdout and stderr.
int runHeadless(int argc, char **argv, HeadlessServicesFactory services = nullptr);

} // namespace melonta
