// Editing behaviour of the notation text: typing, inserting, deleting, caret
// movement, hit testing and attribute changes.
#include "FakeTextServices.h"
#include "TextTestHelpers.h"

#include "document/ScoreText.h"

#include <gtest/gtest.h>

#include <random>

using namespace melonta;
using melonta::testing::codeWordFor;
using melonta::testing::glyphsOf;
using melonta::testing::textFont;

namespace {

class ScoreTextTest : public ::testing::Test {
protected:
    void typeGlyphs(const QString &glyphs)
    {
        for (QChar c : glyphs)
            text.typeCode(c.unicode(), nullptr, 0);
    }

    FakeTextServices services;
    ScoreText text; // constructed after the fakes are installed
};

TEST_F(ScoreTextTest, newTextHoldsOneLineEndWithKeyZero)
{
    ASSERT_EQ(text.cellCount(), 1);
    EXPECT_EQ(text.cell(0).codeWord, 13u);
    EXPECT_EQ(text.cell(0).key, 0);
    EXPECT_EQ(text.caret(), 0);
    EXPECT_EQ(text.anchor(), 0);
    EXPECT_EQ(text.pageCount(), 1);
    EXPECT_EQ(text.nextKey(), 1);
    EXPECT_EQ(text.findCellByKey(0), nullptr); // key 0 names no cell
}

TEST_F(ScoreTextTest, typedCodeCopiesTheCaretCellAndTakesTheNextKey)
{
    ScoreCell &end = text.cell(0);
    end.channel = 3;
    end.tempo = 90;
    end.reserved = 77;
    end.legacyValues[5] = 1234;
    end.lineSpacingPreset = 2;
    end.textUnderlines = 3;

    text.typeCode(0x31, nullptr, 0x00112233);

    ASSERT_EQ(text.cellCount(), 2);
    const ScoreCell &typed = text.cell(0);
    EXPECT_EQ(typed.codeWord, 0x31u);
    EXPECT_EQ(typed.displayText, QStringLiteral("1"));
    EXPECT_EQ(typed.key, 1);
    EXPECT_EQ(typed.colour, 0x00112233u);
    EXPECT_EQ(typed.channel, 3);
    EXPECT_EQ(typed.tempo, 90);
    EXPECT_EQ(typed.reserved, 77);
    EXPECT_EQ(typed.legacyValues[5], 1234);
    EXPECT_EQ(typed.lineSpacingPreset, 2);
    EXPECT_EQ(typed.textUnderlines, 0);
    EXPECT_EQ(typed.font, end.font);
    EXPECT_EQ(typed.width, 20); // measured with the notation face
    EXPECT_EQ(text.caret(), 1);
    EXPECT_EQ(text.anchor(), 1);
    EXPECT_EQ(text.findCellByKey(1), &text.cell(0));
}

TEST_F(ScoreTextTest, givenFontReplacesTheCopiedFont)
{
    const LogFont font = textFont();
    text.typeCode(0x41, &font, 0);
    EXPECT_EQ(text.cell(0).font, font);
    EXPECT_FALSE(text.cell(0).isNotation());
    EXPECT_EQ(text.cell(0).width, 10);
}

TEST_F(ScoreTextTest, newCellDoesNotInheritAttachedParts)
{
    text.cell(0).attachedFlag = 1;
    text.typeCode(0x31, nullptr, 0);
    EXPECT_EQ(text.cell(0).attachedFlag, 0);
    EXPECT_TRUE(text.clearAttachedMarks());
    EXPECT_FALSE(text.clearAttachedMarks());
}

TEST_F(ScoreTextTest, enterBeforeDistributedLineEndInsertsDistributedLineEnd)
{
    struct Case {
        uint16_t caretCell;
        uint32_t typed;
        uint32_t expected;
    };
    const Case cases[] = {
        {10, 13, 10},
        {13, 13, 13},
        {10, codeWordFor(1, 13, 13), codeWordFor(1, 13, 13)}, // only the bare 13 is converted
        {10, 0x31, 0x31},
    };
    for (const Case &c : cases) {
        ScoreText t;
        t.cell(0).codeWord = c.caretCell;
        t.typeCode(c.typed, nullptr, 0);
        EXPECT_EQ(t.cell(0).codeWord, c.expected) << "caret cell " << c.caretCell << " typed " << c.typed;
        EXPECT_EQ(t.cell(1).codeWord, c.caretCell);
    }
}

TEST_F(ScoreTextTest, typingBackspaceCodeChangesNothing)
{
    typeGlyphs(QStringLiteral("12"));
    text.typeCode(8, nullptr, 0);
    EXPECT_EQ(glyphsOf(text), QStringLiteral("12\r"));
    EXPECT_EQ(services.beeper.count, 0);
}

TEST_F(ScoreTextTest, typingReplacesTheSelection)
{
    typeGlyphs(QStringLiteral("1234"));
    text.setCaretAndAnchor(3, 1);
    text.typeCode(0x35, nullptr, 0);
    EXPECT_EQ(glyphsOf(text), QStringLiteral("154\r"));
    EXPECT_EQ(text.caret(), 2);
    EXPECT_EQ(text.anchor(), 2);
}

TEST_F(ScoreTextTest, attachedCodeJoinsTheCellBeforeTheCaret)
{
    services.glyphs.attached = {0x8E01};
    typeGlyphs(QStringLiteral("1"));
    const int widthBefore = text.cell(0).width;
    text.typeCode(0x8E01, nullptr, 0);
    ASSERT_EQ(text.cellCount(), 2);
    EXPECT_EQ(text.cell(0).displayText, QString(QChar(0x31)) + QChar(0x8E01));
    EXPECT_EQ(text.cell(0).codeWord, 0x31u);
    EXPECT_EQ(text.cell(0).width, widthBefore);
    EXPECT_EQ(text.caret(), 1);
}

TEST_F(ScoreTextTest, attachedCodeAtTextStartBecomesOrdinaryCell)
{
    services.glyphs.attached = {0x8E01};
    text.typeCode(0x8E01, nullptr, 0);
    ASSERT_EQ(text.cellCount(), 2);
    EXPECT_EQ(text.cell(0).glyph(), 0x8E01);
    EXPECT_EQ(text.cell(1).displayText, QStringLiteral("\r")); // the line end is untouched
}

TEST_F(ScoreTextTest, narrowSeparatorIsShownAsOneUnitWideSpace)
{
    text.typeCode(GlyphCode::NarrowSeparator, nullptr, 0);
    EXPECT_EQ(text.cell(0).displayText, QStringLiteral(" "));
    EXPECT_EQ(text.cell(0).width, 1);
}

TEST_F(ScoreTextTest, plainTextMakesDefaultTextCellsAndJoinsAttachedCharacters)
{
    services.glyphs.attached = {0x0301};
    text.cell(0).channel = 9;
    typeGlyphs(QStringLiteral("12"));
    text.setCaretAndAnchor(0, 1); // "1" selected: pasting replaces it
    text.insertPlainText(QStringLiteral("ab") + QChar(0x0301));

    EXPECT_EQ(glyphsOf(text), QStringLiteral("ab2\r"));
    const ScoreCell &a = text.cell(0);
    EXPECT_EQ(a.font, services.settings.textFont);
    EXPECT_EQ(a.colour, 0u);
    EXPECT_EQ(a.channel, 0); // default cell, not a copy of the caret cell
    EXPECT_EQ(a.width, 10);
    EXPECT_EQ(text.cell(1).displayText, QStringLiteral("b") + QChar(0x0301));
    EXPECT_NE(a.key, text.cell(1).key);
    EXPECT_EQ(text.caret(), 2);
    EXPECT_EQ(text.anchor(), 2);
}

TEST_F(ScoreTextTest, selectAllThenDeleteLeavesOnlyTheFinalLineEnd)
{
    typeGlyphs(QStringLiteral("12\r34"));
    text.selectAll();
    EXPECT_EQ(text.anchor(), 0);
    EXPECT_EQ(text.caret(), 5);
    EXPECT_EQ(text.selectionLength(), 5);
    text.keyDelete(8);
    ASSERT_EQ(text.cellCount(), 1);
    EXPECT_TRUE(text.cell(0).isLineEnd());
    EXPECT_EQ(text.cell(0).key, 0);
    EXPECT_EQ(text.caret(), 0);
    EXPECT_EQ(text.anchor(), 0);
}

TEST_F(ScoreTextTest, refusedDeletionsBeepAndChangeNothing)
{
    struct Case {
        int caret;
        int key;
    };
    const Case cases[] = {{0, 8}, {2, 46}};
    for (const Case &c : cases) {
        ScoreText t;
        t.typeCode(0x31, nullptr, 0);
        t.typeCode(0x32, nullptr, 0);
        t.setCaretAndAnchor(c.caret, c.caret);
        const int beeps = services.beeper.count;
        t.keyDelete(c.key);
        EXPECT_EQ(services.beeper.count, beeps + 1) << "key " << c.key;
        EXPECT_EQ(glyphsOf(t), QStringLiteral("12\r"));
        EXPECT_EQ(t.caret(), c.caret);
    }
}

TEST_F(ScoreTextTest, backspaceAndDeleteRemoveOneCell)
{
    typeGlyphs(QStringLiteral("123"));
    text.setCaretAndAnchor(2, 2);
    text.keyDelete(8);
    EXPECT_EQ(glyphsOf(text), QStringLiteral("13\r"));
    EXPECT_EQ(text.caret(), 1);
    text.keyDelete(46);
    EXPECT_EQ(glyphsOf(text), QStringLiteral("1\r"));
    EXPECT_EQ(text.caret(), 1);
    EXPECT_EQ(services.beeper.count, 0);
}

TEST_F(ScoreTextTest, deletingDropsStaleSelectedCells)
{
    typeGlyphs(QStringLiteral("12"));
    text.setCaretAndAnchor(0, 2);
    EXPECT_EQ(text.selectedCells().size(), 3u); // inclusive: the selection plus the cell after it
    text.keyDelete(46);
    EXPECT_EQ(text.selectedCells().size(), 1u);
}

TEST_F(ScoreTextTest, leftAndRightBeepAtTheEnds)
{
    typeGlyphs(QStringLiteral("1"));
    EXPECT_FALSE(text.moveCaret(CaretDirection::Right, true));
    EXPECT_EQ(services.beeper.count, 1);
    EXPECT_TRUE(text.moveCaret(CaretDirection::Left, true));
    EXPECT_FALSE(text.moveCaret(CaretDirection::Left, true));
    EXPECT_EQ(services.beeper.count, 2);
    EXPECT_EQ(text.caret(), 0);
}

TEST_F(ScoreTextTest, moveWithoutCollapseKeepsTheAnchor)
{
    typeGlyphs(QStringLiteral("12"));
    text.moveCaret(CaretDirection::Left, false);
    EXPECT_EQ(text.anchor(), 2);
    EXPECT_EQ(text.selectionLength(), 1);
}

TEST_F(ScoreTextTest, upAndDownMoveBetweenRowsByColumn)
{
    // Row 1: "12" + 13 at x 40, 60, 80; row 2: "345" + 13 at x 40, 60, 80, 100.
    typeGlyphs(QStringLiteral("12\r345"));
    text.setCaretAndAnchor(1, 1);
    ASSERT_EQ(text.cell(1).box.left, 60);
    EXPECT_TRUE(text.moveCaret(CaretDirection::Down, true));
    EXPECT_EQ(text.caret(), 4);
    EXPECT_EQ(text.caretPosition(), QPoint(60, text.cell(4).box.top));
    EXPECT_TRUE(text.moveCaret(CaretDirection::Up, true));
    EXPECT_EQ(text.caret(), 1);

    // From the third column of row 2 up: row 1 has a line end there.
    text.setCaretAndAnchor(5, 5);
    EXPECT_TRUE(text.moveCaret(CaretDirection::Up, true));
    EXPECT_EQ(text.caret(), 2);

    // Down from the last row beeps; Up from the first row stays silently.
    text.setCaretAndAnchor(5, 5);
    const int beeps = services.beeper.count;
    EXPECT_FALSE(text.moveCaret(CaretDirection::Down, true));
    EXPECT_EQ(services.beeper.count, beeps + 1);
    text.setCaretAndAnchor(0, 0);
    EXPECT_FALSE(text.moveCaret(CaretDirection::Up, true));
    EXPECT_EQ(services.beeper.count, beeps + 1);
}

TEST_F(ScoreTextTest, firstClickArmsWithoutMovingTheCaret)
{
    typeGlyphs(QStringLiteral("12"));
    ASSERT_FALSE(text.isArmed());
    EXPECT_FALSE(text.hitTest(45, 50, true));
    EXPECT_EQ(text.caret(), 2);
    EXPECT_TRUE(text.isArmed());
    EXPECT_TRUE(text.hitTest(45, 50, true));
    EXPECT_EQ(text.caret(), 0);
}

TEST_F(ScoreTextTest, hitTestPlacesTheCaretByHalfCells)
{
    // Cells "1" 40..60, "2" 60..80, line end 80..100, row band 40..72.
    typeGlyphs(QStringLiteral("12"));
    text.hitTest(0, 0, true); // arm
    struct Case {
        int x;
        int y;
        int start;
        int expected;
    };
    const Case cases[] = {
        {49, 50, 2, 0}, // left half of "1"
        {50, 50, 0, 1}, // right half of "1"
        {95, 50, 0, 2}, // right half of the line end: stays before it
        {300, 50, 2, 0}, // right of the row: before the row's first cell
        {50, 500, 1, 1}, // beside every row: unchanged
    };
    for (const Case &c : cases) {
        text.setCaretAndAnchor(c.start, c.start);
        text.hitTest(c.x, c.y, true);
        EXPECT_EQ(text.caret(), c.expected) << c.x << "," << c.y;
        EXPECT_EQ(text.anchor(), c.expected);
    }
}

TEST_F(ScoreTextTest, dragExtendsTheSelectionAndReportsTheChangedRange)
{
    typeGlyphs(QStringLiteral("123"));
    text.hitTest(0, 0, true);
    text.hitTest(45, 50, true);
    EXPECT_TRUE(text.hitTest(95, 50, false)); // right half of "3"
    EXPECT_EQ(text.caret(), 3);
    EXPECT_EQ(text.anchor(), 0);
    EXPECT_EQ(text.dragRange(), std::make_pair(0, 3));
    text.hitTest(65, 50, false);
    EXPECT_EQ(text.dragRange(), std::make_pair(1, 3));
    EXPECT_EQ(text.selectionLength(), 1);
}

TEST_F(ScoreTextTest, selectionBoundsSpanTheGlyphBoxes)
{
    typeGlyphs(QStringLiteral("123"));
    text.setCaretAndAnchor(2, 0);
    const SelectionBounds b = text.selectionBounds();
    EXPECT_EQ(b.left, 40);
    EXPECT_EQ(b.right, 80);
    EXPECT_EQ(b.top, text.cell(0).glyphBox.top);
    EXPECT_EQ(b.bottom, text.cell(1).glyphBox.bottom);
    EXPECT_EQ(b.length, 2);
}

TEST_F(ScoreTextTest, currentFormatComesFromTheCellBeforeTheCaretUnlessALineEnd)
{
    const LogFont font = textFont();
    text.typeCode(0x41, &font, 0x00FF0000);
    text.typeCode(13, nullptr, 0x0000FF00);
    LogFont got;
    uint32_t colour = 0;
    text.setCaretAndAnchor(1, 1);
    ASSERT_TRUE(text.currentFormat(&got, &colour));
    EXPECT_EQ(got, font);
    EXPECT_EQ(colour, 0x00FF0000u);
    text.setCaretAndAnchor(2, 2); // after the line end: the caret cell's own format
    text.currentFormat(&got, &colour);
    EXPECT_EQ(got, LogFont::notationDefault());
    EXPECT_EQ(colour, 0u);
    text.setCaretAndAnchor(0, 0);
    text.currentFormat(&got, &colour);
    EXPECT_EQ(got, font);
}

TEST_F(ScoreTextTest, applyFormatChangesTheSelectedCellsByFlag)
{
    const LogFont text1 = textFont(QStringLiteral("宋体"));
    text.typeCode(codeWordFor(0, 0x31, 0x8B01), nullptr, 0);
    text.typeCode(0x41, &text1, 0);
    text.typeCode(0x42, &text1, 0);
    text.setCaretAndAnchor(0, 2);

    LogFont argument = textFont(QStringLiteral("黑体"), -50);
    argument.weight = 700;
    argument.italic = 1;
    EXPECT_TRUE(text.applyFormatToSelection(
        argument, 0x00ABCDEF, FormatFlag::Height | FormatFlag::Colour | FormatFlag::Weight | FormatFlag::Italic));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(text.cell(i).font.height, -50);
        EXPECT_EQ(text.cell(i).font.weight, 700);
        EXPECT_EQ(text.cell(i).font.italic, 1);
        EXPECT_EQ(text.cell(i).colour, 0x00ABCDEFu);
        EXPECT_EQ(text.cell(i).height, 50); // measured again
    }
    EXPECT_EQ(text.cell(2).font.height, -20); // outside the selection
    EXPECT_EQ(text.cell(0).font.faceName(), QStringLiteral("Melonta"));

    // Face flags are split by cell kind.
    text.applyFormatToSelection(argument, 0, FormatFlag::TextFace);
    EXPECT_EQ(text.cell(0).font.faceName(), QStringLiteral("Melonta"));
    EXPECT_EQ(text.cell(1).font.faceName(), QStringLiteral("黑体"));
    LogFont compact = LogFont::notationDefault();
    compact.setFaceName(QStringLiteral("Melonta1"));
    text.applyFormatToSelection(compact, 0, FormatFlag::NotationFace);
    EXPECT_EQ(text.cell(0).font.faceName(), QStringLiteral("Melonta1"));
    EXPECT_EQ(text.cell(1).font.faceName(), QStringLiteral("黑体"));
    EXPECT_EQ(text.caret(), 0);
    EXPECT_EQ(text.anchor(), 2);
}

TEST_F(ScoreTextTest, inputModeFlagRemapsNotesAndSetsTextUnderlines)
{
    services.glyphs.attached = {0x8E01};
    services.maps.set(2, 0x31, codeWordFor(2, 0x31, 0x8D31));
    const LogFont text1 = textFont();
    text.typeCode(codeWordFor(0, 0x31, 0x8B01), nullptr, 0);
    text.typeCode(0x8E01, nullptr, 0); // attached: dropped by the re-map
    text.typeCode(codeWordFor(0, 0x32, 0x8B02), nullptr, 0); // no entry in map 2: kept
    text.typeCode(0x33, nullptr, 0); // typed plainly, key 0: kept
    text.typeCode(0x41, &text1, 0);
    text.setCaretAndAnchor(0, 4);

    EXPECT_TRUE(text.applyFormatToSelection(LogFont{}, 0, FormatFlag::InputMode, 2));
    EXPECT_EQ(text.cell(0).codeWord, codeWordFor(0, 0x31, 0x8D31));
    EXPECT_EQ(text.cell(0).displayText, QString(QChar(0x8D31)));
    EXPECT_EQ(text.cell(1).codeWord, codeWordFor(0, 0x32, 0x8B02));
    EXPECT_EQ(text.cell(2).codeWord, 0x33u);
    EXPECT_EQ(text.cell(3).textUnderlines, 2);
    EXPECT_EQ(text.cell(0).textUnderlines, 0);
}

TEST_F(ScoreTextTest, applyFormatReportsWhetherAnythingApplied)
{
    typeGlyphs(QStringLiteral("1"));
    text.setCaretAndAnchor(0, 1);
    EXPECT_FALSE(text.applyFormatToSelection(LogFont{}, 0, FormatFlag::TextFace)); // notation cell only
    text.setCaretAndAnchor(0, 0);
    EXPECT_FALSE(text.applyFormatToSelection(LogFont{}, 0, FormatFlag::Colour)); // nothing selected
}

TEST_F(ScoreTextTest, lineEndsOfSelectionRunToTheFirstLineEndAfterIt)
{
    typeGlyphs(QStringLiteral("1\r2\r3\r4"));
    text.cell(3).codeWord = codeWordFor(1, 13, 13);
    text.setCaretAndAnchor(2, 3); // "2", inside the second paragraph
    text.setLineEndsOfSelection(true);
    EXPECT_EQ(glyphsOf(text), QString::fromUtf16(u"1\r2\n3\r4\r"));
    EXPECT_EQ(text.cell(3).codeWord, 10u); // upper bits cleared
    EXPECT_EQ(text.cell(3).displayText, QStringLiteral("\n"));
    text.setCaretAndAnchor(2, 2);
    EXPECT_TRUE(text.caretParagraphIsDistributed());
    text.setCaretAndAnchor(0, 0);
    EXPECT_FALSE(text.caretParagraphIsDistributed());
    text.setCaretAndAnchor(2, 4);
    text.setLineEndsOfSelection(false);
    EXPECT_EQ(glyphsOf(text), QStringLiteral("1\r2\r3\r4\r"));
    // A line end inside the selection is set too, and so is the next one.
    text.setCaretAndAnchor(1, 2);
    text.setLineEndsOfSelection(true);
    EXPECT_EQ(glyphsOf(text), QString::fromUtf16(u"1\n2\n3\r4\r"));
}

TEST_F(ScoreTextTest, lineSpacingOfAllSkipsNegativeValues)
{
    typeGlyphs(QStringLiteral("1"));
    text.setLineSpacingOfAll(4, -1);
    EXPECT_EQ(text.cell(0).lineSpacingPreset, 4);
    EXPECT_EQ(text.cell(0).lineSpacingValue, services.settings.value);
    text.setLineSpacingOfAll(-1, 9);
    EXPECT_EQ(text.cell(1).lineSpacingPreset, 4);
    EXPECT_EQ(text.cell(1).lineSpacingValue, 9);
}

TEST_F(ScoreTextTest, caretStatusReportsTheCaretCell)
{
    typeGlyphs(QStringLiteral("1\r23"));
    const CaretStatus status = text.caretStatus();
    EXPECT_EQ(status.row, 2);
    EXPECT_EQ(status.column, 3);
    EXPECT_EQ(status.page, 1);
    EXPECT_EQ(status.pageCount, 1);
    EXPECT_EQ(text.caretRowHeight(), 32);
}

// The key index answers as a search of the cells would, through inserts,
// deletions, keys changed in place and the whole text replaced, with
// lookups in between so the index is built early and then kept up to date.
TEST_F(ScoreTextTest, keyIndexFindsWhatASearchOfTheCellsFinds)
{
    std::mt19937 random(7);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
    for (int i = 0; i < 200; ++i)
        text.insertCode(0x31, nullptr, 0);
    for (int step = 0; step < 300; ++step) {
        const int at = pick(text.cellCount() - 1);
        switch (pick(5)) {
        case 0:
            text.setCaretAndAnchor(at, at);
            text.insertCode(0x32, nullptr, 0);
            break;
        case 1:
            text.setCaretAndAnchor(at, std::min(at + pick(4), text.cellCount() - 1));
            text.deleteSelection();
            break;
        case 2:
            text.cell(at).key = -1 - step; // a key no other cell has
            break;
        case 3:
            if (step % 50 == 0)
                text.restoreSnapshot(text.takeSnapshot(nullptr));
            break;
        default:
            break;
        }
        for (int probe = 0; probe < 5; ++probe) {
            const int key = pick(2) ? text.cell(pick(text.cellCount())).key : pick(600) - 300;
            const ScoreCell *expected = nullptr;
            for (int i = 0; i < text.cellCount() && !expected; ++i)
                if (key != 0 && std::as_const(text).cell(i).key == key)
                    expected = &std::as_const(text).cell(i);
            ASSERT_EQ(text.cellWithKey(key), expected) << "step " << step << ", key " << key;
        }
    }
}

} // namespace
