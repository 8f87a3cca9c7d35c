// The format toolbar's boxes: every offered size gives the height the
// points make at 96 dots per inch and is shown again as picked; a new face
// starts a fresh record that keeps only height, weight and slant.
#include "MainWindowFixture.h"

#include <QComboBox>
#include <QTest>

namespace melonta {
namespace {

struct SizeCase {
    int points;
    // For example, 11 points: 11 × 96 / 72 ≈ 14.67, which rounds to 15 and is stored as -15. 10
    // points gives 13.33, which becomes -13.
    int32_t height; // points * 96 / 72, rounded half away from zero, negated
};

// All 27 sizes of both boxes.
const SizeCase kSizeCases[] = {
    {6, -8},   {7, -9},   {8, -11},  {9, -12},  {10, -13}, {11, -15}, {12, -16}, {13, -17}, {14, -19},
    {15, -20}, {16, -21}, {17, -23}, {18, -24}, {19, -25}, {20, -27}, {22, -29}, {24, -32}, {26, -35},
    {28, -37}, {30, -40}, {32, -43}, {34, -45}, {36, -48}, {40, -53}, {48, -64}, {60, -80}, {72, -96},
};

class FormatBoxesTest : public MainWindowTest {
protected:
    // InputState is a singleton that every test shares. Restoring the mode and both formats keeps
    // later tests independent of the order they run in.
    void TearDown() override
    {
        // The input state outlives the window: leave it as a start leaves it.
        run(cmd::ModeQuarter);
        inputState().setNoteFormat(initialNote);
        inputState().setTextFormat(initialText);
        MainWindowTest::TearDown();
    }

    // setCurrentIndex() alone does not emit activated(), the user-choice signal the window reacts
    // to, so it is emitted here by hand.
    void pick(int controlId, int entry)
    {
        QComboBox *box = frame->formatBox(controlId);
        box->setCurrentIndex(entry);
        emit box->activated(entry);
    }

    // Taken when the fixture is built, before the test changes anything, so TearDown can restore
    // them.
    LogFont initialNote = InputState::instance().noteFormat();
    LogFont initialText = InputState::instance().textFormat();
};

TEST_F(FormatBoxesTest, everySizeGivesItsHeightAndShowsAsPicked)
{
    // The table must cover every offered size, in the same order as the box entries.
    ASSERT_EQ(std::size(kSizeCases), InputState::kSizes.size());
    frame->newScore();
    for (const int mode : {cmd::ModeQuarter, cmd::ModeText}) {
        run(mode);
        // Each mode has its own size box, and the loop checks both.
        const int boxId = mode == cmd::ModeText ? cmd::TextSizeBox : cmd::NoteSizeBox;
        QComboBox *box = frame->formatBox(boxId);
        for (size_t i = 0; i < std::size(kSizeCases); ++i) {
            const SizeCase &c = kSizeCases[i];
            SCOPED_TRACE(std::to_string(boxId) + ": " + std::to_string(c.points) + " points");
            // Start elsewhere, so the box must be set back from the height.
            pick(boxId, i == 0 ? 1 : 0);
            // The previous pick moved the box away from this entry, so the shown text below must
            // come from this pick.
            pick(boxId, static_cast<int>(i));
            QCoreApplication::processEvents();
            // Lets any queued box update run before the box's text is read.
            EXPECT_EQ(inputState().currentFormat()->height, c.height);
            EXPECT_EQ(box->currentText(), QStringLiteral("%1点").arg(c.points));
            // The two static conversions must be exact inverses across every entry.
            EXPECT_EQ(InputState::heightForSizeEntry(static_cast<int>(i)), c.height);
            EXPECT_EQ(InputState::sizeEntryForHeight(c.height), static_cast<int>(i));
        }
    }
}

TEST_F(FormatBoxesTest, placingTheCaretShowsTheSizeOfTheCell)
{
    run(cmd::ModeQuarter);
    frame->newScore();
    QComboBox *box = frame->formatBox(cmd::NoteSizeBox);
    // At 8 points the typed note's height is -11, since 8 × 96 / 72 = 10.67, which rounds to 11.
    pick(cmd::NoteSizeBox, box->findText(QStringLiteral("8点")));
    QTest::keyClicks(view(), QStringLiteral("1"));
    ASSERT_EQ(text().cell(0).font.height, -11);
    pick(cmd::NoteSizeBox, box->findText(QStringLiteral("24点")));
    QTest::keyClicks(view(), QStringLiteral("2"));
    // After "2" the caret stands after the second cell. Moving left puts it after the first cell,
    // so the box must show that cell's 8 points, not the 24 just picked.
    QTest::keyClick(view(), Qt::Key_Left);
    QCoreApplication::processEvents();
    EXPECT_EQ(box->currentText(), QStringLiteral("8点"));
}

TEST_F(FormatBoxesTest, aNewFaceKeepsOnlyHeightWeightAndSlant)
{
    frame->newScore();
    struct Case {
        int mode;
        int boxId;
        int entry;
        QString face;
    };
    // For the text box, the face is read from the box itself, so the test does not depend on which
    // fonts are installed.
    const Case cases[] = {
        {cmd::ModeQuarter, cmd::NoteFontBox, 2, QStringLiteral("Melonta2")},
        {cmd::ModeText, cmd::TextFontBox, 0, frame->formatBox(cmd::TextFontBox)->itemText(0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.boxId);
        run(c.mode);
        // Every field is given a value the new face must either keep or clear.
        LogFont current = *inputState().currentFormat();
        current.height = -37;
        current.width = 12;
        current.escapement = 900;
        current.orientation = 900;
        current.weight = 700;
        current.italic = 1;
        current.underline = 1;
        current.strikeOut = 1;
        current.charSet = 134;
        current.outPrecision = 3;
        current.clipPrecision = 2;
        current.quality = 5;
        current.pitchAndFamily = 0x50;
        inputState().setCurrentFormat(current);
        pick(c.boxId, c.entry);

        // An empty face would make the box's text case meaningless.
        ASSERT_FALSE(c.face.isEmpty());
        // A default record with only face, height, weight and slant set. The comparison is field
        // by field, so width, escapement, underline, character set and the rest must all be back
        // to their defaults.
        LogFont expected;
        expected.setFaceName(c.face);
        expected.height = -37;
        expected.weight = 700;
        expected.italic = 1;
        EXPECT_TRUE(*inputState().currentFormat() == expected)
            << inputState().currentFormat()->faceName().toStdString();
    }
}

} // namespace
} // namespace melonta
