#include "app/DataDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace melonta {

namespace {

const QString &databaseFileName()
{
    static const QString name = QStringLiteral("melonta.db");
    return name;
}

// SQLite writes a journal beside the database, so the folder must be
// writable as well as the file.
bool canWriteBeside(const QString &dir, const QString &file)
{
    const QFileInfo folder(dir);
    const QFileInfo database(file);
    return folder.isDir() && folder.isWritable() && (!database.exists() || database.isWritable());
}

} // namespace

QString DataDirectory::programDataDir()
{
    const QString overridden = qEnvironmentVariable(kEnvironmentVariable);
    if (!overridden.isEmpty())
        return QDir::cleanPath(overridden);
    return chooseProgramDataDir(QCoreApplication::applicationDirPath());
}

QString DataDirectory::chooseProgramDataDir(const QString &programDir)
{
    if (QFileInfo::exists(QDir(programDir).filePath(databaseFileName())))
        return QDir::cleanPath(programDir);
    const QString installed = QDir::cleanPath(QDir(programDir).filePath(QLatin1String(kInstalledDataDir)));
    if (QFileInfo::exists(QDir(installed).filePath(databaseFileName())))
        return installed;
    return QDir::cleanPath(programDir);
}

QString DataDirectory::filePath(const QString &fileName) { return QDir(programDataDir()).filePath(fileName); }

QString DataDirectory::shippedFolder(const QString &name)
{
    const QString programDir = QCoreApplication::applicationDirPath();
    for (const QString &dir :
         {programDataDir(), programDir, QDir(programDir).filePath(QLatin1String(kInstalledDataDir))}) {
        const QString folder = QDir(dir).filePath(name);
        if (QFileInfo(folder).isDir())
            return folder;
    }
    return {};
}

QString DataDirectory::databasePath()
{
    if (!qEnvironmentVariable(kEnvironmentVariable).isEmpty())
        return filePath(databaseFileName());
    const QString dataDir = programDataDir();
    const bool installed = dataDir != QDir::cleanPath(QCoreApplication::applicationDirPath());
    return chooseDatabasePath(dataDir, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation), installed);
}

QString DataDirectory::chooseDatabasePath(const QString &shippedDir, const QString &userDir, bool alwaysCopy)
{
    const QString shipped = QDir(shippedDir).filePath(databaseFileName());
    if ((!alwaysCopy && canWriteBeside(shippedDir, shipped)) || userDir.isEmpty())
        return shipped;

    const QString copy = QDir(userDir).filePath(databaseFileName());
    if (QFileInfo::exists(copy))
        return copy;
    // First use by this user: start from the shipped database. When there is
    // nothing to copy (or the copy fails) the shipped path is used, and the
    // operations report the read and write errors as they happen.
    if (!QFileInfo::exists(shipped) || !QDir().mkpath(userDir))
        return shipped;
    const QString partial = copy + QStringLiteral(".part");
    QFile::remove(partial);
    if (!QFile::copy(shipped, partial))
        return shipped;
    QFile::setPermissions(partial, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    if (!QFile::rename(partial, copy)) {
        QFile::remove(partial);
        return QFileInfo::exists(copy) ? copy : shipped;
    }
    return copy;
}

} // namespace melonta
