// An installed program (.../bin/melonta) finds its data in
// .../share/melonta, the built one beside itself, and an installed program
// never writes the system's database: each user works on a copy.
#include "TestFiles.h"

#include "app/DataDirectory.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace melonta {
namespace {

using melonta::testing::readFile;
using melonta::testing::writeFile;

TEST(InstalledLayoutTest, dataIsBesideTheProgramElseInShareMelonta)
{
    const struct {
        const char *name;
        bool beside;
        bool shared;
        const char *chosen;
    } cases[] = {
        {"built program", true, false, "usr/bin"},
        {"installed program", false, true, "usr/share/melonta"},
        {"both: beside wins", true, true, "usr/bin"},
        {"neither: the program's folder", false, false, "usr/bin"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const QDir top(root.path());
        ASSERT_TRUE(top.mkpath(QStringLiteral("usr/bin")) && top.mkpath(QStringLiteral("usr/share/melonta")));
        if (c.beside)
            ASSERT_TRUE(writeFile(top.filePath(QStringLiteral("usr/bin/melonta.db")), "db"));
        if (c.shared)
            ASSERT_TRUE(writeFile(top.filePath(QStringLiteral("usr/share/melonta/melonta.db")), "db"));
        EXPECT_EQ(DataDirectory::chooseProgramDataDir(top.filePath(QStringLiteral("usr/bin"))),
                  top.filePath(QString::fromLatin1(c.chosen)));
    }
}

TEST(InstalledLayoutTest, theSystemsDatabaseIsCopiedEvenWhenItCouldBeWritten)
{
    QTemporaryDir shipped;
    QTemporaryDir user;
    const QString shippedDb = QDir(shipped.path()).filePath(QStringLiteral("melonta.db"));
    ASSERT_TRUE(writeFile(shippedDb, "shipped"));
    const QString userDir = QDir(user.path()).filePath(QStringLiteral("Melonta"));
    const QString copy = QDir(userDir).filePath(QStringLiteral("melonta.db"));

    EXPECT_EQ(DataDirectory::chooseDatabasePath(shipped.path(), userDir, true), copy);
    EXPECT_EQ(readFile(copy), QByteArray("shipped"));
    EXPECT_TRUE(QFileInfo(copy).isWritable());
    // The user's settings live on in the copy; the system's file stays as shipped.
    ASSERT_TRUE(writeFile(copy, "user settings"));
    EXPECT_EQ(DataDirectory::chooseDatabasePath(shipped.path(), userDir, true), copy);
    EXPECT_EQ(readFile(copy), QByteArray("user settings"));
    EXPECT_EQ(readFile(shippedDb), QByteArray("shipped"));
}

} // namespace
} // namespace melonta
