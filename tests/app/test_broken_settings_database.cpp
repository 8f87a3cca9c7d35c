// A start over a settings database that cannot be used: missing, corrupt,
// or without its tables. Loading the settings shows one message, answers
// every value with its default and leaves the file as it was; after the
// start, each failed operation is reported again.
#include "SettingsDatabaseFixture.h"

#include "app/AppSettings.h"
#include "app/ConfigDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <functional>

using namespace melonta;
using melonta::testing::RecordingSink;
using melonta::testing::TempSettingsDatabase;

namespace {

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(BrokenSettingsDatabase, aStartShowsOneMessageAndRunsWithDefaults)
{
    struct Case {
        const char *name;
        std::function<void(TempSettingsDatabase &)> breakIt;
    };
    const Case cases[] = {
        {"missing file", [](TempSettingsDatabase &t) { QFile::remove(t.path); }},
        {"corrupt file",
         [](TempSettingsDatabase &t) {
             QFile file(t.path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write(QByteArray(8192, '\x5A'));
         }},
        {"tables missing",
         [](TempSettingsDatabase &t) {
             t.run(QStringLiteral("drop table tb_config"));
             t.run(QStringLiteral("drop table tb_hexfile"));
             t.run(QStringLiteral("drop table tb_fontlist"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempSettingsDatabase temp;
        c.breakIt(temp);
        const QByteArray before = contentsOf(temp.path);
        const bool existed = QFileInfo::exists(temp.path);
        ConfigDatabase db(temp.path);
        RecordingSink sink;
        AppSettings settings(db);
        {
            const ConfigDatabase::StartupScope start(db);
            settings.load();
            QStringList fonts;
            db.readFontList(fonts);
            EXPECT_TRUE(start.failed());
        }
        EXPECT_EQ(sink.messages, QStringList{ConfigDatabase::readErrorMessage()});
        EXPECT_EQ(settings.gridSize(), 5);
        EXPECT_EQ(settings.saveTime(), 15);
        EXPECT_EQ(settings.autoSave(), 1);
        EXPECT_EQ(settings.showGuide(), 1);
        EXPECT_EQ(QFileInfo::exists(temp.path), existed);
        EXPECT_EQ(contentsOf(temp.path), before) << "the database is left as it was";

        // After the start every failed operation is reported again.
        settings.setGridSize(7);
        EXPECT_EQ(sink.messages.size(), 2);
        EXPECT_EQ(sink.messages.last(), ConfigDatabase::writeErrorMessage());
        EXPECT_EQ(settings.gridSize(), 7);
    }
}

TEST(BrokenSettingsDatabase, aWorkingDatabaseIsReadAsUsualInsideTheScope)
{
    TempSettingsDatabase temp;
    temp.run(QStringLiteral("insert into tb_config values('Melonta','GridSize','',9)"));
    ConfigDatabase db(temp.path);
    RecordingSink sink;
    AppSettings settings(db);
    const ConfigDatabase::StartupScope start(db);
    settings.load();
    EXPECT_FALSE(start.failed());
    EXPECT_EQ(settings.gridSize(), 9);
    EXPECT_TRUE(sink.messages.isEmpty());
}

} // namespace
