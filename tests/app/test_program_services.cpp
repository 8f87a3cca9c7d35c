// The one place that sets up every service for the editor and for batch runs:
// what each kind of run reads, writes and installs.
#include "SettingsDatabaseFixture.h"

#include "app/AppServices.h"
#include "app/AppSettings.h"
#include "app/ConfigDatabase.h"
#include "app/DataDirectory.h"
#include "app/ProgramServices.h"
#include "document/ScoreText.h"
#include "document/TextServices.h"
#include "score/CMelontaDoc.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace melonta;

namespace {

int64_t configRows()
{
    int64_t rows = -1;
    CppSQLite3DB db;
    db.open(DataDirectory::filePath(QStringLiteral("melonta.db")));
    CppSQLite3Query query = db.runQuery(QStringLiteral("select count(*) from tb_config"));
    if (!query.atEnd())
        rows = query.intColumn(0, -1);
    return rows;
}

int storedStarts()
{
    return ConfigDatabase::instance().readInt(AppSettings::section(), QStringLiteral("UserCount"), 0);
}

// Eighth notes "12 34" in a distributed paragraph, typed through the stored
// keyboard map the way the editor types them.
void typeDistributedEighths(ScoreText &text, const KeyTranslationTable &keys)
{
    const LogFont font = LogFont::notationDefault();
    for (char key : std::string("12 34"))
        text.typeCode(keys.entry(1, key), &font, 0);
    text.typeCode(GlyphCode::DistributedLineEnd, &font, 0);
}

QStringList connectorTexts(const ScoreText &text)
{
    QStringList texts;
    for (int i = 0; i < text.cellCount(); ++i)
        texts << text.cell(i).connectorText;
    return texts;
}

// Runs first: the test program's private database has never seen a start.
TEST(ProgramServices, batchRunsReadSettingsWithoutWritingThem)
{
    const int64_t rowsBefore = configRows();
    const int startsBefore = storedStarts();
    ASSERT_GE(rowsBefore, 0);
    {
        const ProgramServices services(ProgramServices::Mode::Batch);
        EXPECT_EQ(AppSettings::instance().userCount(), startsBefore);
        // Setters called during a batch run do not reach the database.
        AppSettings::instance().setShowGrid(1);
        PartSettings::current().setDefaultAnchorMode(0x3BF, 2);
    }
    EXPECT_EQ(configRows(), rowsBefore);
    EXPECT_EQ(storedStarts(), startsBefore);

    // The editor, by contrast, counts its start.
    {
        const ProgramServices services(ProgramServices::Mode::Editor);
        EXPECT_EQ(AppSettings::instance().userCount(), startsBefore + 1);
    }
    EXPECT_EQ(storedStarts(), startsBefore + 1);
}

TEST(ProgramServices, batchLayoutJoinsUnderlinedNotesLikeTheEditor)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("eighths.mlo"));
    QStringList editorTexts;
    uint16_t connector = 0;
    {
        ProgramServices editor(ProgramServices::Mode::Editor);
        connector = static_cast<uint16_t>(editor.keyTable().entry(1, '_') & 0xFFFF);
        ASSERT_NE(connector, 0) << "the shipped eighth-note map has a connector";
        CMelontaDoc doc;
        typeDistributedEighths(doc.text(), editor.keyTable());
        doc.setPageCount(doc.text().pageCount());
        editorTexts = connectorTexts(doc.text());
        ASSERT_TRUE(doc.saveDocument(path));
    }
    EXPECT_EQ(editorTexts.first(), QString(QChar(connector)))
        << "the distributing pass joins the underlined neighbours";

    ProgramServices batch(ProgramServices::Mode::Batch);
    CMelontaDoc reopened;
    ASSERT_TRUE(reopened.openDocument(path));
    EXPECT_EQ(connectorTexts(reopened.text()), editorTexts);
}

TEST(ProgramServices, onlyTheEditorRingsTheBell)
{
    {
        const ProgramServices editor(ProgramServices::Mode::Editor);
        EXPECT_NE(dynamic_cast<ApplicationBeeper *>(&TextServices::beeper()), nullptr);
    }
    const ProgramServices batch(ProgramServices::Mode::Batch);
    EXPECT_EQ(dynamic_cast<ApplicationBeeper *>(&TextServices::beeper()), nullptr);
}

TEST(ProgramServices, leavingPutsBackTheServicesThatWereThere)
{
    const GlyphLookup *before = &TextServices::glyphs();
    PartSettings *partsBefore = &PartSettings::current();
    {
        const ProgramServices services(ProgramServices::Mode::Batch);
        EXPECT_NE(&TextServices::glyphs(), before);
        EXPECT_NE(&PartSettings::current(), partsBefore);
    }
    EXPECT_EQ(&TextServices::glyphs(), before);
    EXPECT_EQ(&PartSettings::current(), partsBefore);
}

TEST(TextServicesRegistry, anIncompleteSetIsRefusedAndNamed)
{
    const GlyphLookup *before = &TextServices::glyphs();
    TextServiceSet incomplete;
    incomplete.glyphs = before;
    try {
        TextServices::installBaseline(incomplete);
        FAIL() << "an incomplete set was installed";
    } catch (const std::invalid_argument &e) {
        EXPECT_NE(std::string(e.what()).find("keyboard maps"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("beeper"), std::string::npos) << e.what();
    }
    EXPECT_EQ(&TextServices::glyphs(), before) << "a refused set changes nothing";
}

} // namespace
