// The settings sheet: its two pages' controls, enable rules, range checks,
// restoring the defaults, storing on OK, and what every open score does
// after OK.
#include "MainWindowFixture.h"

#include "app/SettingsSheet.h"
#include "parts/PartList.h"
#include "parts/ui/CSbFontDialog.h"
#include "score/UndoHistory.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace melonta {
namespace {

// The stored values, as the next start would read them.
std::unique_ptr<AppSettings> storedSettings()
{
    auto fresh = std::make_unique<AppSettings>(ConfigDatabase::instance());
    fresh->load(AppSettings::Writes::Never);
    return fresh;
}

class SettingsSheetTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        AppSettings &s = AppSettings::instance();
        s.setRowCellType(3);
        s.setRowCellNum(7);
        s.setShowGrid(0);
        s.setGridSize(5);
        s.setShowGuide(0);
        s.setAutoSave(0);
        s.setSaveTime(20);
        s.saveFontList(QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")});
    }
    template <typename W> W *edit(SettingsSheet &sheet, int id)
    {
        return qobject_cast<W *>(sheet.editPage()->control(id));
    }
};

TEST_F(SettingsSheetTest, opensOnTheAskedPageWithTheSettingsAndTheirEnableRules)
{
    SettingsSheet sheet(AppSettings::instance(), SettingsSheet::EditPage, {QStringLiteral("Beta")});
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("系统设置:"));
    EXPECT_EQ(sheet.tabs()->tabText(0), QStringLiteral("字体设置"));
    EXPECT_EQ(sheet.tabs()->tabText(1), QStringLiteral("编辑设置"));
    EXPECT_EQ(sheet.tabs()->currentIndex(), 1);

    auto *spacing = edit<QComboBox>(sheet, 1038);
    auto *value = edit<QSpinBox>(sheet, 1049);
    ASSERT_TRUE(spacing && value);
    EXPECT_EQ(spacing->currentText(), QStringLiteral(" 2 倍行距"));
    EXPECT_FALSE(value->isEnabled());
    spacing->setCurrentIndex(4);
    EXPECT_TRUE(value->isEnabled());
    EXPECT_EQ(value->value(), 7);

    auto *grid = edit<QCheckBox>(sheet, 1094);
    EXPECT_FALSE(grid->isChecked());
    EXPECT_FALSE(edit<QSpinBox>(sheet, 1090)->isEnabled());
    grid->click();
    EXPECT_TRUE(edit<QSpinBox>(sheet, 1090)->isEnabled());
    EXPECT_FALSE(edit<QSpinBox>(sheet, 1091)->isEnabled());
    edit<QCheckBox>(sheet, 1095)->click();
    EXPECT_TRUE(edit<QSpinBox>(sheet, 1091)->isEnabled());
    EXPECT_FALSE(edit<QComboBox>(sheet, 1206)->isVisibleTo(&sheet));
    EXPECT_EQ(edit<QLabel>(sheet, 1047)->text(), AppSettings::instance().defaultPartTextFont().faceName());
}

TEST_F(SettingsSheetTest, partNoteFontButtonOffersOnlyTheNotationFaces)
{
    SettingsSheet sheet(AppSettings::instance(), SettingsSheet::EditPage, {});
    bool sawNoteFontDialog = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<CSbFontDialog *>(QApplication::activeModalWidget());
        sawNoteFontDialog = dialog != nullptr;
        if (!dialog)
            return;
        dialog->faceList()->setCurrentIndex(2);
        dialog->accept();
    });
    edit<QPushButton>(sheet, 1034)->click();
    EXPECT_TRUE(sawNoteFontDialog);
    EXPECT_EQ(edit<QLabel>(sheet, 1046)->text(), CSbFontDialog::faceOfEntry(2));
}

TEST_F(SettingsSheetTest, restoringDefaultsStoresTheIntegersAtOnceAndSurvivesCancel)
{
    {
        SettingsSheet sheet(AppSettings::instance(), SettingsSheet::EditPage, {QStringLiteral("Beta")});
        qobject_cast<QPushButton *>(sheet.editPage()->control(1043))->click();
        EXPECT_EQ(edit<QComboBox>(sheet, 1038)->currentIndex(), 0);
        EXPECT_EQ(edit<QSpinBox>(sheet, 1049)->value(), 1);
        EXPECT_TRUE(edit<QCheckBox>(sheet, 1094)->isChecked());
        EXPECT_EQ(edit<QSpinBox>(sheet, 1090)->value(), 10);
        EXPECT_TRUE(edit<QCheckBox>(sheet, 1066)->isChecked());
        EXPECT_EQ(edit<QSpinBox>(sheet, 1091)->value(), 20); // kept
        sheet.reject();
    }
    const auto s = storedSettings();
    EXPECT_EQ(s->rowCellType(), 0);
    EXPECT_EQ(s->rowCellNum(), 1);
    EXPECT_EQ(s->showGrid(), 1);
    EXPECT_EQ(s->gridSize(), 10);
    EXPECT_EQ(s->showGuide(), 1);
    EXPECT_EQ(s->showCR(), 1);
    EXPECT_EQ(s->autoSave(), 0);
    EXPECT_EQ(s->saveTime(), 20);
}

TEST_F(SettingsSheetTest, aNumberOutsideItsRangeKeepsTheSheetOpenAndStoresNothing)
{
    SettingsSheet sheet(AppSettings::instance(), SettingsSheet::FontListPage, {QStringLiteral("Beta")});
    edit<QCheckBox>(sheet, 1095)->click(); // automatic save on
    edit<QSpinBox>(sheet, 1091)->setValue(2);
    messages().clear();
    sheet.accept();
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("请输入介于 3 和 100 之间的整数。")});
    EXPECT_EQ(sheet.tabs()->currentIndex(), 1);
    EXPECT_EQ(storedSettings()->autoSave(), 0);

    edit<QSpinBox>(sheet, 1091)->setValue(3);
    sheet.accept();
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(storedSettings()->saveTime(), 3);
    EXPECT_EQ(storedSettings()->autoSave(), 1);
}

TEST_F(SettingsSheetTest, fontListButtonsFollowTheSelectionsAndOkStoresTheList)
{
    SettingsSheet sheet(AppSettings::instance(), SettingsSheet::FontListPage,
                        {QStringLiteral("Gamma"), QStringLiteral("Alpha")});
    FontListPage &page = *sheet.fontListPage();
    for (QPushButton *b : {page.addButton(), page.removeButton(), page.upButton(), page.downButton()})
        EXPECT_FALSE(b->isEnabled());
    EXPECT_EQ(page.availableList()->item(0)->text(), QStringLiteral("Alpha")); // sorted

    page.availableList()->setCurrentRow(0); // "Alpha" is listed already
    EXPECT_FALSE(page.addButton()->isEnabled());
    page.availableList()->setCurrentRow(1);
    ASSERT_TRUE(page.addButton()->isEnabled());
    page.addButton()->click();
    EXPECT_FALSE(page.addButton()->isEnabled());
    ASSERT_EQ(page.fontList()->count(), 3);

    page.fontList()->setCurrentRow(0);
    EXPECT_TRUE(page.removeButton()->isEnabled());
    EXPECT_FALSE(page.upButton()->isEnabled());
    EXPECT_TRUE(page.downButton()->isEnabled());
    page.downButton()->click();
    EXPECT_EQ(page.fontList()->item(1)->text(), QStringLiteral("Alpha"));
    EXPECT_EQ(page.fontList()->currentRow(), 1);
    page.fontList()->setCurrentRow(2);
    EXPECT_FALSE(page.downButton()->isEnabled());
    page.removeButton()->click();
    EXPECT_FALSE(page.removeButton()->isEnabled());
    EXPECT_FALSE(page.upButton()->isEnabled());

    sheet.accept();
    EXPECT_EQ(storedSettings()->fontList(), (QStringList{QStringLiteral("Beta"), QStringLiteral("Alpha")}));
}

TEST_F(SettingsSheetTest, afterOkEveryScoreTakesTheLineSpacingAndTheFrameTheFontListAndSwitches)
{
    frame->newScore();
    QTest::keyClicks(view(), QStringLiteral("12"));
    text().cell(0).lineSpacingPreset = 4;
    text().cell(0).lineSpacingValue = 30;
    CChildFrame *first = child();
    frame->newScore();
    const int firstSteps = first->document()->undoHistory().current();

    AppSettings::instance().setRowCellType(2);
    AppSettings::instance().setShowGrid(1);
    AppSettings::instance().setGridSize(8);
    AppSettings::instance().saveFontList(QStringList{QStringLiteral("Gamma")});
    SettingsSheet::refreshAfterOk(*frame);

    for (CChildFrame *score : frame->childFrames()) {
        const ScoreText &t = score->document()->text();
        for (int i = 0; i < t.cellCount(); ++i) {
            EXPECT_EQ(t.cell(i).lineSpacingPreset, 2);
            EXPECT_EQ(t.cell(i).lineSpacingValue, 7);
        }
        EXPECT_TRUE(score->document()->undoHistory().canUndo());
    }
    EXPECT_EQ(first->document()->undoHistory().current(), firstSteps + 1);
    EXPECT_TRUE(CMelontaView::options().showGrid);
    EXPECT_EQ(CMelontaView::options().gridSize, 8);
    QComboBox *fonts = frame->formatBox(cmd::TextFontBox);
    ASSERT_EQ(fonts->count(), 1);
    EXPECT_EQ(inputState().textFormat().faceName(), QStringLiteral("Gamma"));
    EXPECT_TRUE(enabled(cmd::FontSettings));
    EXPECT_TRUE(enabled(cmd::EditSettings));
}

} // namespace
} // namespace melonta
