// Loading, writing through and the stored font layouts of the settings store.
#include "SettingsDatabaseFixture.h"

#include "app/AppSettings.h"
#include "app/ConfigDatabase.h"

#include <cstring>

using namespace melonta;
using melonta::testing::RecordingSink;
using melonta::testing::TempSettingsDatabase;

namespace {

const QString kSection = QStringLiteral("Melonta");

LogFont sampleFont(int height, const QString &face)
{
    LogFont font;
    font.height = height;
    font.weight = 700;
    font.italic = 1;
    font.charSet = 134;
    font.setFaceName(face);
    return font;
}

int64_t boxRowCount(const TempSettingsDatabase &temp)
{
    return temp.count(QStringLiteral("select count(*) from tb_config where strEntry like 'BOX%'"));
}

TEST(AppSettings, firstStartWritesAnchorModesAndSecondStartOnlyCounts)
{
    TempSettingsDatabase temp;
    ConfigDatabase db(temp.path);
    {
        AppSettings settings(db);
        settings.load();
        EXPECT_EQ(settings.userCount(), 1);
        EXPECT_EQ(db.readInt(kSection, QStringLiteral("UserCount"), -1), 1);
        EXPECT_EQ(boxRowCount(temp), 35);
        struct Case {
            uint32_t kind;
            int mode;
        };
        for (const Case c : {Case{0x00BE, 6}, Case{0x039F, 5}, Case{0x03B4, 4}, Case{0x0544, 3}, Case{0x8F80, 7},
                             Case{0x8F85, 7}, Case{0x8F8B, 7}, Case{0x8F91, 6}})
            EXPECT_EQ(settings.defaultAnchorMode(c.kind), c.mode) << std::hex << c.kind;
        EXPECT_EQ(db.readInt(kSection, QStringLiteral("BOX000003B4"), -1), 4);
        // Kinds without a row answer 6.
        EXPECT_EQ(settings.defaultAnchorMode(0x3BF), 6);
        EXPECT_EQ(settings.defaultAnchorMode(0x8F8C), 6);
        settings.setDefaultAnchorMode(0x3B4, 9);
    }
    {
        AppSettings settings(db);
        settings.load();
        EXPECT_EQ(settings.userCount(), 2);
        EXPECT_EQ(db.readInt(kSection, QStringLiteral("UserCount"), -1), 2);
        EXPECT_EQ(boxRowCount(temp), 35);
        EXPECT_EQ(settings.defaultAnchorMode(0x3B4), 9); // not written again
    }
}

TEST(AppSettings, anchorModeEntryNamesTheKindInEightHexDigits)
{
    EXPECT_EQ(AppSettings::anchorModeEntry(959), QStringLiteral("BOX000003BF"));
    EXPECT_EQ(AppSettings::anchorModeEntry(0x8F8A), QStringLiteral("BOX00008F8A"));
    EXPECT_EQ(AppSettings::anchorModeEntry(0xFFFFFFFFu), QStringLiteral("BOXFFFFFFFF"));
}

TEST(AppSettings, missingRowsGiveTheDefaults)
{
    TempSettingsDatabase temp;
    ConfigDatabase db(temp.path);
    AppSettings settings(db);
    settings.load();
    EXPECT_EQ(settings.showCR(), 1);
    EXPECT_EQ(settings.showDiv(), 1);
    EXPECT_EQ(settings.showRuler(), 1);
    EXPECT_EQ(settings.showGrid(), 0);
    EXPECT_EQ(settings.showGuide(), 1);
    EXPECT_EQ(settings.gridSize(), 5);
    EXPECT_EQ(settings.autoSave(), 1);
    EXPECT_EQ(settings.saveTime(), 15);
    EXPECT_EQ(settings.rowCellType(), 0);
    EXPECT_EQ(settings.rowCellNum(), 5);
    EXPECT_EQ(settings.inputStyleX(), 0);
    // Without "\config.cfg" the configured fonts are empty records.
    EXPECT_EQ(settings.defaultPartNoteFont(), LogFont());
    EXPECT_EQ(settings.defaultPartTextFont(), LogFont());
    EXPECT_EQ(settings.noteEditFont(), LogFont());
    EXPECT_EQ(settings.wizardTextFont(0), AppSettings::makeBuiltInTextFont());
    EXPECT_EQ(settings.wizardNoteFont(49), AppSettings::makeBuiltInNoteFont());
}

TEST(AppSettings, builtInFontsAreTwentyPointMelontaAndThirtyPointSongTi)
{
    const LogFont note = AppSettings::makeBuiltInNoteFont();
    const LogFont text = AppSettings::makeBuiltInTextFont();
    EXPECT_EQ(note.faceName(), QStringLiteral("Melonta"));
    EXPECT_EQ(note.height, -27); // 20 points at 96 dots per inch
    EXPECT_EQ(text.faceName(), QStringLiteral("宋体"));
    EXPECT_EQ(text.height, -40); // 30 points
}

TEST(AppSettings, storedValuesAreLoadedAndSettersWriteThrough)
{
    TempSettingsDatabase temp;
    ConfigDatabase db(temp.path);
    struct Case {
        const char *entry;
        int (AppSettings::*get)() const;
        void (AppSettings::*set)(int);
        int value;
    };
    const Case cases[] = {
        {"ShowCR", &AppSettings::showCR, &AppSettings::setShowCR, 0},
        {"ShowDiv", &AppSettings::showDiv, &AppSettings::setShowDiv, 0},
        {"ShowRuler", &AppSettings::showRuler, &AppSettings::setShowRuler, 0},
        {"ShowGrid", &AppSettings::showGrid, &AppSettings::setShowGrid, 1},
        {"ShowGuide", &AppSettings::showGuide, &AppSettings::setShowGuide, 0},
        {"GridSize", &AppSettings::gridSize, &AppSettings::setGridSize, 7},
        {"AutoSave", &AppSettings::autoSave, &AppSettings::setAutoSave, 0},
        {"SaveTime", &AppSettings::saveTime, &AppSettings::setSaveTime, 30},
        {"RowCellType", &AppSettings::rowCellType, &AppSettings::setRowCellType, 4},
        {"RowCellNum", &AppSettings::rowCellNum, &AppSettings::setRowCellNum, 12},
        {"InputStyleX", &AppSettings::inputStyleX, &AppSettings::setInputStyleX, 3},
    };
    {
        AppSettings writer(db);
        for (const Case &c : cases) {
            (writer.*c.set)(c.value);
            EXPECT_EQ((writer.*c.get)(), c.value) << c.entry;
            EXPECT_EQ(db.readInt(kSection, QString::fromLatin1(c.entry), -1), c.value) << c.entry;
        }
    }
    AppSettings reader(db);
    reader.load();
    for (const Case &c : cases)
        EXPECT_EQ((reader.*c.get)(), c.value) << c.entry;

    reader.restoreLineSpacingDefaults();
    EXPECT_EQ(db.readInt(kSection, QStringLiteral("RowCellType"), -1), 0);
    EXPECT_EQ(db.readInt(kSection, QStringLiteral("RowCellNum"), -1), 1);
    EXPECT_EQ(reader.rowCellNum(), 1);
}

TEST(AppSettings, configBlobHoldsTheFourFontsAndZeros)
{
    TempSettingsDatabase temp;
    ConfigDatabase db(temp.path);
    const LogFont fonts[4] = {sampleFont(-11, QStringLiteral("Melonta1")), sampleFont(-12, QStringLiteral("黑体")),
                              sampleFont(-13, QStringLiteral("Melonta2")), sampleFont(-14, QStringLiteral("楷体"))};
    {
        AppSettings settings(db);
        settings.setNoteEditFont(fonts[0]);
        settings.setTextEditFont(fonts[1]);
        settings.setDefaultPartNoteFont(fonts[2]);
        settings.setDefaultPartTextFont(fonts[3]);
        ASSERT_TRUE(settings.saveFonts());
    }
    const QByteArray blob = temp.blob(QStringLiteral("\\config.cfg"));
    ASSERT_EQ(blob.size(), 102000);
    const auto *bytes = reinterpret_cast<const uint8_t *>(blob.constData());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(LogFont::readFrom(bytes + i * 92), fonts[i]) << i;
    EXPECT_EQ(blob.mid(368).count('\0'), 102000 - 368);

    AppSettings reloaded(db);
    reloaded.load();
    EXPECT_EQ(reloaded.noteEditFont(), fonts[0]);
    EXPECT_EQ(reloaded.textEditFont(), fonts[1]);
    EXPECT_EQ(reloaded.defaultPartNoteFont(), fonts[2]);
    EXPECT_EQ(reloaded.defaultPartTextFont(), fonts[3]);

    reloaded.restoreFontDefaults();
    EXPECT_EQ(reloaded.noteEditFont(), AppSettings::makeBuiltInNoteFont());
    EXPECT_EQ(reloaded.defaultPartNoteFont(), AppSettings::makeBuiltInNoteFont());
    EXPECT_EQ(reloaded.textEditFont(), AppSettings::makeBuiltInTextFont());
    EXPECT_EQ(reloaded.defaultPartTextFont(), AppSettings::makeBuiltInTextFont());
    // Memory only until saved.
    AppSettings other(db);
    other.load();
    EXPECT_EQ(other.defaultPartTextFont(), fonts[3]);
}

TEST(AppSettings, guideBlobHoldsFiftyFontPairs)
{
    TempSettingsDatabase temp;
    ConfigDatabase db(temp.path);
    const LogFont title = sampleFont(-60, QStringLiteral("黑体"));
    const LogFont last = sampleFont(-20, QStringLiteral("楷体"));
    {
        AppSettings settings(db);
        settings.load();
        settings.setWizardTextFont(3, title);
        settings.setWizardTextFont(49, last);
        settings.setWizardTextFont(50, title); // outside the slots: ignored
        ASSERT_TRUE(settings.saveWizardFonts());
    }
    const QByteArray blob = temp.blob(QStringLiteral("\\guide.cfg"));
    ASSERT_EQ(blob.size(), 102000);
    const auto *bytes = reinterpret_cast<const uint8_t *>(blob.constData());
    for (int i = 0; i < 50; ++i) {
        const LogFont expectedText = i == 3 ? title : i == 49 ? last : AppSettings::makeBuiltInTextFont();
        EXPECT_EQ(LogFont::readFrom(bytes + i * 184), AppSettings::makeBuiltInNoteFont()) << i;
        EXPECT_EQ(LogFont::readFrom(bytes + i * 184 + 92), expectedText) << i;
    }
    EXPECT_EQ(blob.mid(50 * 184).count('\0'), 102000 - 50 * 184);

    AppSettings reloaded(db);
    reloaded.load();
    EXPECT_EQ(reloaded.wizardTextFont(3), title);
    EXPECT_EQ(reloaded.wizardTextFont(49), last);
    EXPECT_EQ(reloaded.wizardTextFont(4), AppSettings::makeBuiltInTextFont());
}

TEST(AppSettings, shortFontRowsSetOnlyTheRecordsTheyHold)
{
    TempSettingsDatabase temp;
    ConfigDatabase db(temp.path);
    const LogFont title = sampleFont(-60, QStringLiteral("黑体"));
    QByteArray guide(184 + 92 + 10, '\0'); // slot 0 whole, slot 1 note font only, then a fragment
    auto *bytes = reinterpret_cast<uint8_t *>(guide.data());
    AppSettings::makeBuiltInNoteFont().writeTo(bytes);
    title.writeTo(bytes + 92);
    title.writeTo(bytes + 184);
    ASSERT_TRUE(db.writeBlob(kSection, QStringLiteral("\\guide.cfg"), guide.constData(), guide.size()));
    QByteArray config(92 + 50, '\0');
    title.writeTo(reinterpret_cast<uint8_t *>(config.data()));
    ASSERT_TRUE(db.writeBlob(kSection, QStringLiteral("\\config.cfg"), config.constData(), config.size()));

    AppSettings settings(db);
    settings.load();
    EXPECT_EQ(settings.wizardTextFont(0), title);
    EXPECT_EQ(settings.wizardNoteFont(1), title);
    EXPECT_EQ(settings.wizardTextFont(1), AppSettings::makeBuiltInTextFont());
    EXPECT_EQ(settings.wizardTextFont(2), AppSettings::makeBuiltInTextFont());
    EXPECT_EQ(settings.noteEditFont(), title);
    EXPECT_EQ(settings.textEditFont(), LogFont());
}

TEST(AppSettings, fontListRoundTrip)
{
    TempSettingsDatabase temp;
    ConfigDatabase db(temp.path);
    const QStringList fonts = {QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("DejaVu Sans")};
    {
        AppSettings settings(db);
        ASSERT_TRUE(settings.saveFontList(fonts));
        EXPECT_EQ(settings.fontList(), fonts);
    }
    {
        AppSettings settings(db);
        EXPECT_EQ(settings.fontList(), fonts);
        // A font removed in the settings is gone after the next start.
        ASSERT_TRUE(settings.saveFontList({fonts[0], fonts[2]}));
    }
    AppSettings settings(db);
    EXPECT_EQ(settings.fontList(), QStringList({fonts[0], fonts[2]}));
}

TEST(AppSettings, withoutDatabaseFileRunsOnDefaultsAndReportsEachOperation)
{
    QTemporaryDir dir;
    ConfigDatabase db(QDir(dir.path()).filePath(QStringLiteral("melonta.db")));
    RecordingSink sink;
    AppSettings settings(db);
    settings.load();
    // Two font rows and twelve integers are read; 35 anchor modes and the
    // start counter are written.
    EXPECT_EQ(sink.count(ConfigDatabase::readErrorMessage()), 14);
    EXPECT_EQ(sink.count(ConfigDatabase::writeErrorMessage()), 36);
    EXPECT_EQ(settings.showCR(), 1);
    EXPECT_EQ(settings.gridSize(), 5);
    EXPECT_EQ(settings.rowCellNum(), 5);
    EXPECT_EQ(settings.saveTime(), 15);
    EXPECT_EQ(settings.wizardTextFont(7), AppSettings::makeBuiltInTextFont());
    EXPECT_EQ(settings.defaultPartNoteFont(), LogFont());

    sink.messages.clear();
    settings.setShowGrid(1);
    EXPECT_EQ(settings.showGrid(), 1); // kept in memory all the same
    EXPECT_EQ(sink.messages, QStringList({ConfigDatabase::writeErrorMessage()}));
    EXPECT_TRUE(settings.fontList().isEmpty());
}

} // namespace
