#pragma once
// The command line without a window: --dump IN.mlo prints the score as
// JSON; --export OUT IN.mlo [--zoom Z] converts it by OUT's extension
// (.json, .mlo, .png). Runs on Qt's offscreen platform when no platform is
// set, and ends with a non-zero code and one line on stderr on failure.

#include <QIODevice>
#include <QString>
#include <QStringList>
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
constexpr int Failed = 1;        // unreadable input, output not written
constexpr int Unavailable = 2;   // bad arguments or a format not offered yet
} // namespace HeadlessExit

bool isHeadlessCommand(int argc, char **argv);

// Runs the command in `arguments` (without the program name). `out`
// receives what --dump prints; on failure *error holds the one line to show.
int runHeadlessCommand(const QStringList &arguments, QIODevice &out, QString *error);

// The entry point from main(): makes the application object (offscreen
// platform when QT_QPA_PLATFORM is unset), installs the services and runs
// the command with stdout and stderr.
int runHeadless(int argc, char **argv, HeadlessServicesFactory services = nullptr);

} // namespace melonta
