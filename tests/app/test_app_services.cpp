// The real services behind the text engine's and the parts' interfaces:
// glyph tables from the database and unicode.ini, the keyboard map, and the
// settings adapters.
#include "SettingsDatabaseFixture.h"
#include "TestFiles.h"

#include "app/AppServices.h"
#include "app/AppSettings.h"
#include "app/ConfigDatabase.h"
#include "document/ByteOrder.h"
#include "document/GlyphTables.h"
#include "document/QtTextMeasurer.h"
#include "input/KeyTranslationTable.h"
#include "output/InstalledFonts.h"

using namespace melonta;
using melonta::testing::RecordingSink;
using melonta::testing::TempSettingsDatabase;
using melonta::testing::writeFile;

namespace {

TEST(AppServices, glyphTablesComeFromTheDatabaseAndUnicodeIni)
{
    TempSettingsDatabase temp;
    temp.run(QStringLiteral("insert into tb_midi values('$E001','1/4 C4')"));
    temp.run(QStringLiteral("insert into tb_symbol values(1,12,'E101')"));
    temp.run(QStringLiteral("insert into tb_symbol values(11,2,'E102')"));
    temp.run(QStringLiteral("insert into tb_symbol values(2,1,'3BF')"));
    const QString ini = QDir(temp.dir.path()).filePath(QStringLiteral("unicode.ini"));
    EXPECT_TRUE(writeFile(ini, "E001, e002,0xE003,,zz"));
    RecordingSink sink;

    GlyphTables tables;
    loadGlyphTables(tables, ConfigDatabase(temp.path), ini);
    EXPECT_EQ(tables.noteDescriptor(0xE001), QStringLiteral("1/4 C4"));
    EXPECT_EQ(tables.symbolCode(0, 11), 0xE102u); // the later of two rows with key 112
    EXPECT_EQ(tables.symbolCode(1, 0), 0x3BFu);
    EXPECT_EQ(tables.attachedCodes(), QList<uint32_t>({0xE001, 0xE002, 0xE003, 0, 0}));
    EXPECT_TRUE(tables.isAttached(0xE003));
    EXPECT_TRUE(sink.messages.isEmpty());
}

TEST(AppServices, glyphTablesWithoutDatabaseOrIniReportOnlyTheDatabase)
{
    QTemporaryDir dir;
    RecordingSink sink;
    GlyphTables tables;
    loadGlyphTables(tables, ConfigDatabase(QDir(dir.path()).filePath(QStringLiteral("melonta.db"))),
                    QDir(dir.path()).filePath(QStringLiteral("unicode.ini")));
    EXPECT_TRUE(tables.descriptorMap().isEmpty());
    EXPECT_TRUE(tables.symbolMap().isEmpty());
    EXPECT_EQ(tables.attachedCodes(), QList<uint32_t>({0}));
    EXPECT_EQ(sink.messages, QStringList({ConfigDatabase::readErrorMessage(), ConfigDatabase::readErrorMessage()}));
}

TEST(AppServices, keyboardMapIsReadFromItsBlob)
{
    TempSettingsDatabase temp;
    ConfigDatabase db(temp.path);
    QByteArray map(2540, '\0');
    auto *bytes = reinterpret_cast<uint8_t *>(map.data());
    putLE<uint32_t>(bytes + 1 * 508 + ('a' - 32) * 4, 0xE061); // eighth-note mode, key "a"
    ASSERT_TRUE(
        db.writeBlob(QStringLiteral("Melonta"), QStringLiteral("\\keyboard\\key1.ipt"), map.constData(), map.size()));
    KeyTranslationTable table;
    loadKeyboardMap(table, db);
    EXPECT_EQ(table.entry(1, 'a'), ((((1u << 8) + 'a') << 16) + 0xE061u));
    EXPECT_EQ(table.entry(0, 'a') & 0xFFFFu, 0u);
    EXPECT_EQ(table.entry(1, 9), 9u);

    // No stored map: every glyph code is 0.
    TempSettingsDatabase empty;
    KeyTranslationTable blank;
    loadKeyboardMap(blank, ConfigDatabase(empty.path));
    EXPECT_EQ(blank.entry(1, 'a') & 0xFFFFu, 0u);
}

TEST(AppServices, settingsAdaptersAnswerFromTheSettingsStore)
{
    TempSettingsDatabase temp;
    ConfigDatabase db(temp.path);
    AppSettings settings(db);
    settings.setShowCR(0);
    settings.setRowCellType(4);
    settings.setRowCellNum(9);

    const AppTextSettings text(settings);
    EXPECT_FALSE(text.showLineEnds());
    EXPECT_EQ(text.lineSpacingPreset(), 4);
    EXPECT_EQ(text.lineSpacingValue(), 9);
    EXPECT_EQ(text.currentTextFont().faceName(), QStringLiteral("宋体"));

    LogFont partFont;
    partFont.height = -21;
    partFont.setFaceName(QStringLiteral("Melonta2"));
    settings.setDefaultPartNoteFont(partFont);
    AppPartSettings parts(settings);
    EXPECT_EQ(parts.defaultPartNoteFont(), partFont);
    EXPECT_EQ(parts.defaultAnchorMode(0x3BF), 6);
    parts.setDefaultAnchorMode(0x3BF, 2);
    EXPECT_EQ(db.readInt(QStringLiteral("Melonta"), QStringLiteral("BOX000003BF"), -1), 2);
    EXPECT_EQ(parts.defaultAnchorMode(0x3BF), 2);
}

TEST(AppServices, installingMakesTheRealObjectsCurrent)
{
    TempSettingsDatabase temp;
    ConfigDatabase db(temp.path);
    AppSettings settings(db);
    settings.setShowCR(0);
    GlyphTables glyphs;
    glyphs.addDescriptorRow(QStringLiteral("$E001"), QStringLiteral("1/4 C4"));
    InstalledFonts fonts({QStringLiteral("DejaVu Sans")});

    KeyTranslationTable keys;
    const QtTextMeasurer measurer;
    ApplicationBeeper beeper;
    auto installed = std::make_unique<RealServices>(settings, glyphs, keys, fonts, measurer, beeper);
    EXPECT_EQ(TextServices::glyphs().noteDescriptor(0xE001), QStringLiteral("1/4 C4"));
    EXPECT_FALSE(TextServices::settings().showLineEnds());
    EXPECT_FALSE(TextServices::fonts().isInstalled(QStringLiteral("Arial")));
    PartSettings::current().setDefaultAnchorMode(0x3BE, 1);
    EXPECT_EQ(settings.defaultAnchorMode(0x3BE), 1);

    installed.reset();
    EXPECT_TRUE(TextServices::glyphs().noteDescriptor(0xE001).isEmpty());
    EXPECT_TRUE(TextServices::fonts().isInstalled(QStringLiteral("Arial")));
}

} // namespace
