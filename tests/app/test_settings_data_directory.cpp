// Where the database is looked for: beside the program, a per-user copy when
// that folder cannot be written, or the folder MELONTA_DATA_DIR names.
#include "TestFiles.h"

#include "app/DataDirectory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace melonta;
using melonta::testing::readFile;
using melonta::testing::writeFile;

namespace {

TEST(DataDirectory, environmentVariableNamesTheFolder)
{
    QTemporaryDir dir;
    const QByteArray saved = qgetenv(DataDirectory::kEnvironmentVariable);
    qputenv(DataDirectory::kEnvironmentVariable, dir.path().toUtf8());
    EXPECT_EQ(DataDirectory::databasePath(), QDir(dir.path()).filePath(QStringLiteral("melonta.db")));
    EXPECT_EQ(DataDirectory::filePath(QStringLiteral("unicode.ini")),
              QDir(dir.path()).filePath(QStringLiteral("unicode.ini")));
    if (saved.isEmpty())
        qunsetenv(DataDirectory::kEnvironmentVariable);
    else
        qputenv(DataDirectory::kEnvironmentVariable, saved);
}

TEST(DataDirectory, writableProgramFolderUsesTheShippedDatabase)
{
    QTemporaryDir shipped;
    QTemporaryDir user;
    EXPECT_TRUE(writeFile(QDir(shipped.path()).filePath(QStringLiteral("melonta.db")), "shipped"));
    const QString userDir = QDir(user.path()).filePath(QStringLiteral("Melonta"));
    EXPECT_EQ(DataDirectory::chooseDatabasePath(shipped.path(), userDir),
              QDir(shipped.path()).filePath(QStringLiteral("melonta.db")));
    EXPECT_FALSE(QFileInfo::exists(userDir));
}

TEST(DataDirectory, readOnlyProgramFolderGetsAPerUserCopy)
{
    QTemporaryDir shipped;
    QTemporaryDir user;
    const QString shippedDb = QDir(shipped.path()).filePath(QStringLiteral("melonta.db"));
    EXPECT_TRUE(writeFile(shippedDb, "shipped"));
    QFile::setPermissions(shipped.path(), QFile::ReadOwner | QFile::ExeOwner);
    if (QFileInfo(shipped.path()).isWritable()) {
        QFile::setPermissions(shipped.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "running with rights that ignore folder permissions";
    }
    const QString userDir = QDir(user.path()).filePath(QStringLiteral("Melonta"));
    const QString copy = QDir(userDir).filePath(QStringLiteral("melonta.db"));

    EXPECT_EQ(DataDirectory::chooseDatabasePath(shipped.path(), userDir), copy);
    EXPECT_EQ(readFile(copy), QByteArray("shipped"));
    EXPECT_TRUE(QFileInfo(copy).isWritable());

    // The user's copy is kept from then on, with the user's changes.
    EXPECT_TRUE(writeFile(copy, "changed"));
    EXPECT_EQ(DataDirectory::chooseDatabasePath(shipped.path(), userDir), copy);
    EXPECT_EQ(readFile(copy), QByteArray("changed"));
    QFile::setPermissions(shipped.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace
