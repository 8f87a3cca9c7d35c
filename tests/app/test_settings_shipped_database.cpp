// The settings store and glyph tables over the generated database that ships
// beside the program (a copy, so the shipped file stays as built).
#include "SettingsDatabaseFixture.h"

#include "app/AppServices.h"
#include "app/AppSettings.h"
#include "app/ConfigDatabase.h"
#include "document/GlyphTables.h"
#include "input/KeyTranslationTable.h"

#include <QFileInfo>

using namespace melonta;
using melonta::testing::RecordingSink;

namespace {

class ShippedDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QDir bin(QStringLiteral(MELONTA_GENERATED_DATA_DIR));
        const QString shipped = bin.filePath(QStringLiteral("melonta.db"));
        if (!QFileInfo::exists(shipped))
            GTEST_SKIP() << "the notation data is not generated in " << MELONTA_GENERATED_DATA_DIR;
        path = QDir(dir.path()).filePath(QStringLiteral("melonta.db"));
        ASSERT_TRUE(QFile::copy(shipped, path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        unicodeIni = bin.filePath(QStringLiteral("unicode.ini"));
    }

    QTemporaryDir dir;
    QString path;
    QString unicodeIni;
};

TEST_F(ShippedDatabase, everythingLoadsWithoutErrors)
{
    RecordingSink sink;
    ConfigDatabase db(path);
    AppSettings settings(db);
    settings.load();
    EXPECT_EQ(settings.userCount(), 1);
    EXPECT_EQ(settings.defaultAnchorMode(0x3B4), 4);
    EXPECT_NE(settings.defaultPartNoteFont(), LogFont());
    EXPECT_NE(settings.defaultPartTextFont(), LogFont());
    EXPECT_FALSE(settings.fontList().isEmpty());

    GlyphTables tables;
    loadGlyphTables(tables, db, unicodeIni);
    EXPECT_FALSE(tables.descriptorMap().isEmpty());
    EXPECT_NE(tables.symbolCode(0, 0), 0u);
    EXPECT_GT(tables.attachedCodes().size(), 1);

    KeyTranslationTable keys;
    loadKeyboardMap(keys, db);
    int mapped = 0;
    for (int key = 32; key < 127; ++key)
        mapped += (keys.entry(0, key) & 0xFFFF) != 0;
    EXPECT_GT(mapped, 0);

    EXPECT_TRUE(sink.messages.isEmpty()) << sink.messages.join(u'\n').toStdString();
}

} // namespace

namespace {

// A database cut short (a broken copy, a full disk) gives read and write
// error messages and defaults, never a crash.
TEST_F(ShippedDatabase, truncatedCopyRunsOnDefaults)
{
    QFile file(path);
    ASSERT_TRUE(file.resize(file.size() / 3));
    RecordingSink sink;
    ConfigDatabase db(path);
    AppSettings settings(db);
    settings.load();
    GlyphTables tables;
    loadGlyphTables(tables, db, unicodeIni);
    KeyTranslationTable keys;
    loadKeyboardMap(keys, db);
    EXPECT_GT(sink.messages.size(), 0);
    for (const QString &message : sink.messages)
        EXPECT_TRUE(message == ConfigDatabase::readErrorMessage() || message == ConfigDatabase::writeErrorMessage())
            << message.toStdString();
    EXPECT_EQ(settings.gridSize(), 5);
}

} // namespace
