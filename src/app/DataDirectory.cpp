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
    return QCoreApplication::applicationDirPath();
}

QString DataDirectory::filePath(const QString &fileName)
{
    return QDir(programDataDir()).filePath(fileName);
}

QString DataDirectory::shippedFolder(const QString &name)
{
    for (const QString &dir : {programDataDir(), QCoreApplication::applicationDirPath()}) {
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
    return chooseDatabasePath(programDataDir(),
                              QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString DataDirectory::chooseDatabasePath(const QString &shippedDir, const QString &userDir)
{
    const QString shipped = QDir(shippedDir).filePath(databaseFileName());
    if (canWriteBeside(shippedDir, shipped) || userDir.isEmpty())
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
