#pragma once
// Where the program finds what ships beside it (melonta.db, unicode.ini,
// the notation fonts, the manual). Normally the program's own folder; the
// environment variable MELONTA_DATA_DIR points elsewhere (tests, installed
// layouts). When the shipped database cannot be written there (a system-wide
// installation), each user works on a private copy of it.

#include <QString>

namespace melonta {

class DataDirectory final {
public:
    static constexpr const char *kEnvironmentVariable = "MELONTA_DATA_DIR";

    // MELONTA_DATA_DIR when set, otherwise QCoreApplication::applicationDirPath().
    static QString programDataDir();

    // The database file to use: the shipped one when it is writable (or when
    // MELONTA_DATA_DIR names the folder); otherwise a per-user copy in the
    // application data location, copied from the shipped file the first time.
    static QString databasePath();

    // The path of `fileName` beside the program (programDataDir()).
    static QString filePath(const QString &fileName);

    // A folder shipped with the program ("docs" with the manual, "examples"):
    // in programDataDir(), else beside the executable (so tests and runs with
    // MELONTA_DATA_DIR still find the manual). Empty when neither has it.
    static QString shippedFolder(const QString &name);

    // For tests: decides for given folders without looking at the environment.
    static QString chooseDatabasePath(const QString &shippedDir, const QString &userDir);
};

} // namespace melonta
