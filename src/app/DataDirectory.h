#pragma once
// Where the program finds what ships with it (melonta.db, unicode.ini, the
// notation fonts, the manual, the examples). Normally the program's own
// folder (the build's bin/); an installed program in .../bin finds them in
// .../share/melonta; the environment variable MELONTA_DATA_DIR points
// elsewhere (tests). When the shipped database cannot be written (a
// system-wide installation), each user works on a private copy of it.

#include <QString>

namespace melonta {

class DataDirectory final {
public:
    static constexpr const char *kEnvironmentVariable = "MELONTA_DATA_DIR";

    // MELONTA_DATA_DIR when set, otherwise chooseProgramDataDir() for the
    // program's folder.
    static QString programDataDir();
    // The installed layout's data folder, relative to the program's folder.
    static constexpr const char *kInstalledDataDir = "../share/melonta";

    // The database file to use: the shipped one when it is writable beside
    // the program (or when MELONTA_DATA_DIR names the folder); otherwise (an
    // installed program, or a folder the user cannot write) a per-user copy
    // in the application data location, copied from the shipped file the
    // first time.
    static QString databasePath();

    // The path of `fileName` beside the program (programDataDir()).
    static QString filePath(const QString &fileName);

    // A folder shipped with the program ("docs" with the manual, "examples"):
    // in programDataDir(), else beside the executable or in the installed
    // data folder (so tests and runs with MELONTA_DATA_DIR still find the
    // manual). Empty when none has it.
    static QString shippedFolder(const QString &name);

    // For tests: decide for given folders without looking at the environment.
    // The program's own folder when it holds melonta.db, else the installed
    // data folder when that does, else the program's folder (whose missing
    // files are then reported as such).
    static QString chooseProgramDataDir(const QString &programDir);
    // alwaysCopy: the shipped database belongs to the system (an installed
    // program) and is never written, even by a user who could.
    static QString chooseDatabasePath(const QString &shippedDir, const QString &userDir, bool alwaysCopy = false);
};

} // namespace melonta
