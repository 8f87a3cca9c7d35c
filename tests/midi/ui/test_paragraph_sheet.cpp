// The paragraph properties sheet: the fixed-value entries switching their
// value fields, a click enabling a mixed control, OK writing the enabled
// values of the opened pages, and the instrument list.
#include "FakeTextServices.h"
#include "WidgetTestApplication.h"

#include "document/ScoreText.h"
#include "input/InputState.h"
#include "midi/ui/ParagraphSheet.h"
#include "score/CMelontaDoc.h"
#include "score/UndoHistory.h"
#include "view/CMelontaView.h"

#include <QComboBox>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace melonta;

namespace {

// Sets up three cells: cells 0 and 1 are notation, with different volumes and the same channel 3;
// cell 2 is a text cell. The selection spans all three.
class ParagraphSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        document = std::make_unique<CMelontaDoc>();
        view = std::make_unique<CMelontaView>(document.get(), nullptr, &input);
        view->initialUpdate();
        LogFont notation = LogFont::notationDefault();
        LogFont text = notation;
        // The different face name is what makes the third inserted cell a text cell.
        text.setFaceName(QStringLiteral("宋体"));
        for (const char k : {'n', 'n', 't'})
            document->text().insertCode(0x9001, k == 'n' ? &notation : &text, 0);
        document->text().relayout();
        // Volumes are stored as a 7-bit value times 257, so 100 * 257 shows as 100 on the play
        // page. The two different volumes make the control mixed.
        document->text().cell(0).volume = 100 * 257;
        document->text().cell(1).volume = 90 * 257;
        document->text().cell(0).channel = 3;
        document->text().cell(1).channel = 3;
        document->text().setCaretAndAnchor(0, 2);
    }

    // Every sheet starts from the settings read from the current selection.
    ParagraphSettings current() { return ParagraphSettings::read(document->text().selectedCells()); }

    FakeTextServices services;
    InputState input;
    std::unique_ptr<CMelontaDoc> document;
    std::unique_ptr<CMelontaView> view;
};

TEST_F(ParagraphSheetTest, fixedValueEntryEnablesTheValueField)
{
    ParagraphSheet sheet(current());
    sheet.show();
    QComboBox *line = sheet.layoutPage()->linePreset();
    line->setCurrentIndex(ParagraphSettings::kLinePresetFixed);
    // setCurrentIndex does not emit activated, which QComboBox sends only for user choices, so the
    // signal is emitted by hand to run the sheet's handler.
    emit line->activated(ParagraphSettings::kLinePresetFixed);
    EXPECT_TRUE(sheet.layoutPage()->lineValue()->isEnabled());
    line->setCurrentIndex(0);
    emit line->activated(0);
    EXPECT_FALSE(sheet.layoutPage()->lineValue()->isEnabled());
    // Switching back to the first entry still leaves the page marked as modified.
    EXPECT_TRUE(sheet.layoutPage()->modified());
}

TEST_F(ParagraphSheetTest, clickEnablesAMixedControlAndOkWritesItsValueToEveryCell)
{
    ParagraphSheet sheet(current());
    sheet.show();
    sheet.tabs()->setCurrentWidget(sheet.playPage());
    PlayPage *page = sheet.playPage();
    // A mixed value starts disabled and shows the first selected cell's value.
    ASSERT_FALSE(page->volume()->isEnabled());
    EXPECT_EQ(page->volume()->value(), 100);
    // Channel 3 of the notation cells is not mixed: the text cell is not examined.
    EXPECT_TRUE(page->channel()->isEnabled());
    EXPECT_EQ(page->channel()->currentIndex(), 3);

    // A disabled widget gets no mouse events, so the click is sent to the page at the spin box's
    // centre, in page coordinates.
    const QPoint centre = page->volume()->mapTo(page, page->volume()->rect().center());
    QTest::mouseClick(page, Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_TRUE(page->volume()->isEnabled());
    // The enabled volume and the untouched channel are both written to all three cells, the text
    // cell included.
    sheet.applyTo(*view);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(document->text().cell(i).volume, 100 * 257) << i;
        EXPECT_EQ(document->text().cell(i).channel, 3) << i;
    }
    // Applying the sheet records an undoable step.
    EXPECT_TRUE(document->undoHistory().canUndo());
}

TEST_F(ParagraphSheetTest, aPageNeverOpenedWritesNothing)
{
    ParagraphSheet sheet(current());
    sheet.show();
    sheet.applyTo(*view);
    // Only the default page was shown, so none of the play page's values, including channel 3,
    // reach the text cell.
    EXPECT_EQ(document->text().cell(2).channel, 0); // the play page stayed closed
}

// The program list holds all 128 General MIDI instruments, each label made of the number and a
// name.
TEST_F(ParagraphSheetTest, instrumentListHasTheGeneralMidiPrograms)
{
    ParagraphSheet sheet(current());
    QComboBox *program = sheet.playPage()->program();
    ASSERT_EQ(program->count(), 128);
    EXPECT_EQ(program->itemText(0), QStringLiteral("0 大钢琴"));
    EXPECT_EQ(program->itemText(40), QStringLiteral("40 小提琴"));
    EXPECT_EQ(program->itemText(127), QStringLiteral("127 枪声"));
    EXPECT_EQ(sheet.playPage()->channel()->itemText(15), QStringLiteral("通道 15"));
    EXPECT_EQ(sheet.playPage()->tempo()->minimum(), 40);
    EXPECT_EQ(sheet.playPage()->transpose()->minimum(), -127);
}

} // namespace
