// Layout passes of the notation text, pinned with exact metrics: measuring,
// distribution and connectors, rows and wrapping, row heights, line spacing,
// column alignment and pagination.
#include "LayoutFixture.h"

#include "document/TextLayout.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace melonta {
namespace {

using namespace layouttest;

class TextLayoutTest : public ::testing::Test {
protected:
    // A text 700 units wide: L = 40, R = 740.
    void SetUp() override { text.setTextRectangle(Box{40, 40, 740, 900}); }

    FakeTextServices services;
    ScoreText text;
};

TEST_F(TextLayoutTest, textOfOnlyItsLineEndIsOneRowOnOnePage)
{
    fillText(text, {lineEnd(10, 32)});
    EXPECT_EQ(text.rowCount(), 2);
    EXPECT_EQ(text.rowHeight(1), 32);
    EXPECT_EQ(text.pageCount(), 1);
    EXPECT_EQ(text.caretPosition(), QPoint(40, 40));
    const ScoreCell &end = text.cell(0);
    EXPECT_EQ(end.box, (Box{40, 40, 50, 72}));
    EXPECT_EQ(end.row, 1);
    EXPECT_EQ(end.column, 1);
    EXPECT_EQ(end.page, 1);
}

TEST_F(TextLayoutTest, distributedParagraphSpreadsOverTheTextWidth)
{
    fillText(text, {glyph(20), glyph(20), glyph(20), distributedEnd(10)});
    const float extras[] = {315.0f, 315.0f, 0.0f, 0.0f};
    const int stretched[] = {1, 1, 0, 0};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(text.cell(i).extraWidth, extras[i]);
        EXPECT_EQ(text.cell(i).stretched, stretched[i]);
        EXPECT_EQ(text.cell(i).row, 1);
    }
    EXPECT_EQ(text.cell(0).box.left, 40);
    EXPECT_EQ(text.cell(0).box.right, 375);
    EXPECT_EQ(text.cell(1).box.right, 710);
    EXPECT_EQ(text.cell(2).box.right, 740 - 10);
    EXPECT_EQ(text.cell(3).box.right, 740);
}

TEST_F(TextLayoutTest, paragraphIsNotStretchedWhenEndedByLeftAlignedEnd)
{
    fillText(text, {glyph(20), glyph(20), glyph(20), lineEnd(10)});
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(text.cell(i).extraWidth, 0.0f);
        EXPECT_EQ(text.cell(i).stretched, 0);
    }
    EXPECT_EQ(text.cell(2).box.right, 100);
}

TEST_F(TextLayoutTest, distributedParagraphWiderThanTheRowWrapsUnstretched)
{
    fillText(text, {glyph(300), glyph(300), glyph(300), distributedEnd(10)});
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(text.cell(i).extraWidth, 0.0f);
        EXPECT_EQ(text.cell(i).stretched, 0);
    }
    EXPECT_EQ(text.cell(2).row, 2);
    EXPECT_EQ(text.cell(2).box.left, 40);
    EXPECT_EQ(text.cell(3).row, 2);
}

TEST_F(TextLayoutTest, stretchedPenPositionRoundsBoxEdgesUp)
{
    // g = 650, t = 20: extra widths 227.5 and 422.5.
    fillText(text, {glyph(7), glyph(13), glyph(20), distributedEnd(10)});
    EXPECT_EQ(text.cell(0).extraWidth, 227.5f);
    EXPECT_EQ(text.cell(1).extraWidth, 422.5f);
    EXPECT_EQ(text.cell(0).box, (Box{40, 40, 275, 60}));
    EXPECT_EQ(text.cell(1).box.left, 275);
    EXPECT_EQ(text.cell(1).box.right, 710);
    EXPECT_EQ(text.cell(2).box.right, 730);
    EXPECT_EQ(text.cell(3).box.right, 740);
}

TEST_F(TextLayoutTest, twoCellParagraphIsNeverStretched)
{
    fillText(text, {glyph(20), distributedEnd(10)});
    EXPECT_EQ(text.cell(0).stretched, 0);
    EXPECT_EQ(text.cell(0).box.right, 60);
}

// Glyph codes with note descriptors: index 2, index 1, a rest (index 0), and
// a dotted value whose dot lowers the index.
class ConnectorTest : public TextLayoutTest {
protected:
    static constexpr uint16_t Sixteenth = 0x9021, Eighth = 0x9011, Rest = 0x9000, Dot = 0x9030;
    void SetUp() override
    {
        TextLayoutTest::SetUp();
        services.glyphs.descriptors = {
            {Sixteenth, QStringLiteral("102")},
            {Eighth, QStringLiteral("201")},
            {Rest, QStringLiteral("000")},
            {Dot, QStringLiteral(".02")}, // index 2, lowered to 1
        };
        services.maps.set(1, 95, (1u << 24) | (95u << 16) | 0x8F11);
        services.maps.set(2, 95, (2u << 24) | (95u << 16) | 0x8F12);
    }
};

TEST_F(ConnectorTest, neighbouringNotesJoinWithTheShorterValuesConnector)
{
    fillText(text, {code(Sixteenth), code(Eighth), code(Rest), code(Eighth), code(Sixteenth), code(Sixteenth),
                    code(Dot), distributedEnd()});
    const QString expected[]
        = {QString(QChar(0x8F11)), QString(), QString(), QString(QChar(0x8F11)), QString(QChar(0x8F12)),
           QString(QChar(0x8F11)), QString(), QString()};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(text.cell(i).connectorText, expected[i]);
    }
}

TEST_F(ConnectorTest, connectorsAreSetEvenWhenTheParagraphWraps)
{
    fillText(text, {code(Eighth, 400), code(Eighth, 400), distributedEnd()});
    EXPECT_EQ(text.cell(0).connectorText, QString(QChar(0x8F11)));
    EXPECT_EQ(text.cell(0).stretched, 0);
    EXPECT_EQ(text.cell(1).row, 2);
}

TEST_F(ConnectorTest, leftAlignedParagraphsGetNoConnectorsAndOldOnesAreCleared)
{
    fillText(text, {code(Eighth), code(Eighth), distributedEnd()});
    ASSERT_FALSE(text.cell(0).connectorText.isEmpty());
    text.cell(2).codeWord = 13;
    text.relayout();
    EXPECT_TRUE(text.cell(0).connectorText.isEmpty());
}

TEST_F(ConnectorTest, keyboardMapWithoutConnectorEntryGivesNone)
{
    services.maps.entries.clear();
    fillText(text, {code(Eighth), code(Eighth), distributedEnd()});
    EXPECT_TRUE(text.cell(0).connectorText.isEmpty());
}

TEST_F(TextLayoutTest, freeFlowCellWrapsOnlyWhenItPassesTheRightEdge)
{
    struct Case {
        int secondWidth;
        int expectedRow;
        int expectedLeft;
    };
    // After a 350-wide cell x = 390; 390 + 350 = 740 = R stays in the row.
    for (const Case &c : {Case{350, 1, 390}, Case{351, 2, 40}}) {
        SCOPED_TRACE(c.secondWidth);
        ScoreText t;
        t.setTextRectangle(Box{40, 40, 740, 900});
        fillText(t, {glyph(350), glyph(c.secondWidth), lineEnd()});
        EXPECT_EQ(t.cell(1).row, c.expectedRow);
        EXPECT_EQ(t.cell(1).box.left, c.expectedLeft);
        EXPECT_EQ(t.cell(1).column, c.expectedRow == 1 ? 2 : 1);
    }
}

TEST_F(TextLayoutTest, wrappedRowsStackAndRowCountCountsThem)
{
    fillText(text, {glyph(400, 30), glyph(400, 40), glyph(100, 10), lineEnd(10, 20)});
    EXPECT_EQ(text.rowCount(), 3);
    EXPECT_EQ(text.rowHeight(1), 30);
    EXPECT_EQ(text.rowHeight(2), 40);
    EXPECT_EQ(text.cell(1).box, (Box{40, 70, 440, 110}));
    EXPECT_EQ(text.cell(2).box, (Box{440, 70, 540, 110}));
    EXPECT_EQ(text.cell(3).box, (Box{540, 70, 550, 110}));
}

TEST_F(TextLayoutTest, heightlessGlyphDoesNotCountExceptAtTheStartOfTheText)
{
    // Two identical rows: 0x8EFF 50 high, a note 30 high, a line end 20 high.
    fillText(text, {code(0x8EFF, 10, 50), glyph(20, 30), lineEnd(10, 20), code(0x8EFF, 10, 50), glyph(20, 30),
                    lineEnd(10, 20)});
    EXPECT_EQ(text.rowHeight(1), 50);
    EXPECT_EQ(text.rowHeight(2), 30);
    EXPECT_EQ(text.cell(3).box, (Box{40, 90, 50, 120}));
}

TEST_F(TextLayoutTest, emptyRowTakesTheHeightOfItsLineEnd)
{
    fillText(text, {glyph(20, 30), lineEnd(10, 20), lineEnd(10, 25), lineEnd(10, 32)});
    EXPECT_EQ(text.rowHeight(1), 30);
    EXPECT_EQ(text.rowHeight(2), 25);
    EXPECT_EQ(text.rowHeight(3), 32);
    EXPECT_EQ(text.cell(2).box.top, 70);
    EXPECT_EQ(text.cell(3).box.top, 95);
}

TEST(LineSpacingTest, presetsScaleTheRowHeight)
{
    struct Case {
        int preset, value, height, expected;
    };
    // Defaults: preset 4, value 7.
    const Case cases[] = {
        {0, 0, 100, 100}, {1, 0, 100, 120}, {2, 0, 33, 49}, {3, 0, 33, 66},
        {4, 5, 100, 20},  {4, 5, 7, 20},    {9, 0, 44, 44}, {-1, 2, 100, 28},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.preset);
        EXPECT_EQ(TextLayout::lineSpacing(c.preset, c.value, c.height, 4, 7), c.expected);
    }
}

TEST_F(TextLayoutTest, nextRowsFirstCellSetsTheSpaceAboveIt)
{
    struct Case {
        int preset, value, expectedSecondTop;
    };
    text.setDefaultLineSpacing(3, 0);
    // First row 100 high at top 40.
    for (const Case &c : {Case{4, 5, 60}, Case{1, 0, 160}, Case{-1, 0, 240}}) {
        SCOPED_TRACE(c.preset);
        ScoreText t;
        t.setTextRectangle(Box{40, 40, 740, 900});
        t.setDefaultLineSpacing(3, 0);
        CellShape second = glyph(20, 30);
        second.linePreset = c.preset;
        second.lineValue = c.value;
        fillText(t, {glyph(20, 100), lineEnd(10, 20), second, lineEnd()});
        EXPECT_EQ(t.cell(2).box.top, c.expectedSecondTop);
        EXPECT_EQ(t.cell(2).box.bottom, c.expectedSecondTop + 30);
    }
}

TEST_F(TextLayoutTest, alignedRowIsCentredInTheColumnsAbove)
{
    CellShape aligned = glyph(20);
    aligned.columnPreset = 1;
    fillText(text, {glyph(40), glyph(60), lineEnd(), aligned, aligned, lineEnd()});
    EXPECT_EQ(text.cell(3).box.left, 40);
    EXPECT_EQ(text.cell(3).box.right, 80);
    EXPECT_EQ(text.cell(3).glyphBox.left, 50);
    EXPECT_EQ(text.cell(3).glyphBox.right, 70);
    EXPECT_EQ(text.cell(4).box.left, 80);
    EXPECT_EQ(text.cell(4).box.right, 140);
    EXPECT_EQ(text.cell(4).glyphBox.left, 100);
    EXPECT_EQ(text.cell(4).column, 2);
    EXPECT_EQ(text.cell(4).row, 2);
    EXPECT_EQ(text.cell(4).glyphBox.top, text.cell(4).box.top);
    EXPECT_EQ(text.cell(4).glyphBox.bottom, text.cell(4).box.bottom);
}

TEST_F(TextLayoutTest, alignedRowUnderDistributedRowIsCentredOnItsGlyphs)
{
    CellShape aligned = glyph(10);
    aligned.columnPreset = 1;
    fillText(text, {glyph(20), glyph(20), glyph(20), distributedEnd(10), aligned, aligned, lineEnd()});
    // Slots 40..375 and 375..710, glyphs 20 wide at their left edges.
    EXPECT_EQ(text.cell(4).box.left, 40);
    EXPECT_EQ(text.cell(4).box.right, 375);
    EXPECT_EQ(text.cell(4).glyphBox.left, 45);
    EXPECT_EQ(text.cell(5).box.left, 375);
    EXPECT_EQ(text.cell(5).glyphBox.left, 380);
}

TEST_F(TextLayoutTest, alignWithoutAColumnAboveFallsBackToFreeFlow)
{
    CellShape aligned = glyph(20);
    aligned.columnPreset = 1;
    fillText(text, {aligned, aligned, lineEnd()});
    EXPECT_EQ(text.cell(0).box, (Box{40, 40, 60, 60}));
    EXPECT_EQ(text.cell(1).box.left, 60);
}

TEST_F(TextLayoutTest, fixedWidthColumnsCentreTheirGlyphs)
{
    CellShape fixed = glyph(20);
    fixed.columnPreset = 2;
    fixed.columnValue = 10; // 40 units
    CellShape fixedEnd = lineEnd(10);
    fixedEnd.columnPreset = 2;
    fixedEnd.columnValue = 5; // 20 units
    fillText(text, {fixed, glyph(15), fixed, fixedEnd});
    EXPECT_EQ(text.cell(0).box.left, 40);
    EXPECT_EQ(text.cell(0).box.right, 80);
    EXPECT_EQ(text.cell(0).glyphBox.left, 50);
    EXPECT_EQ(text.cell(0).glyphBox.right, 70);
    EXPECT_EQ(text.cell(1).box.left, 80);
    EXPECT_EQ(text.cell(2).box.left, 95);
    EXPECT_EQ(text.cell(2).box.right, 135);
    EXPECT_EQ(text.cell(2).glyphBox.left, 105);
    EXPECT_EQ(text.cell(3).box.left, 135);
    EXPECT_EQ(text.cell(3).box.right, 155);
    EXPECT_EQ(text.cell(3).glyphBox.left, 140);
}

class PaginationTest : public TextLayoutTest {
protected:
    // Text area 100 high; page height 30 + 50 + 100 = 180.
    void SetUp() override
    {
        text.setTextRectangle(Box{40, 40, 740, 140});
        text.setMargins(Box{20, 30, 20, 50});
    }
};

TEST_F(PaginationTest, rowThatDoesNotFitStartsTheNextPageWithoutSpacing)
{
    CellShape spaced = glyph(20, 40);
    spaced.linePreset = 1; // 48 between row tops
    fillText(text, {spaced, lineEnd(10, 40), spaced, lineEnd(10, 40), spaced, lineEnd(10, 40)});
    EXPECT_EQ(text.cell(0).box.top, 40);
    EXPECT_EQ(text.cell(2).box.top, 88);
    EXPECT_EQ(text.cell(2).page, 1);
    EXPECT_EQ(text.cell(4).box.top, 220);
    EXPECT_EQ(text.cell(4).box.bottom, 260);
    EXPECT_EQ(text.cell(4).page, 2);
    EXPECT_EQ(text.pageCount(), 2);
}

TEST_F(PaginationTest, rowTallerThanTheTextAreaStillStartsOnAFreshPage)
{
    fillText(text, {glyph(20, 30), lineEnd(10, 30), glyph(20, 150), lineEnd(10, 30)});
    EXPECT_EQ(text.cell(2).page, 2);
    EXPECT_EQ(text.cell(2).box.top, 220);
    EXPECT_EQ(text.pageCount(), 2);
}

TEST_F(PaginationTest, caretPositionFollowsItsCell)
{
    fillText(text, {glyph(20, 60), lineEnd(10, 60), glyph(20, 60), lineEnd(10, 60)});
    text.setCaretAndAnchor(2, 2);
    text.relayout();
    EXPECT_EQ(text.caretPosition(), QPoint(40, 220));
}

// Counts every measurement so tests can tell relayout measures nothing.
class CountingMeasurer final : public TextMeasurer {
public:
    mutable int calls = 0;
    FakeMeasurer inner;
    QSize measure(const LogFont &font, const QString &s) const override
    {
        ++calls;
        return inner.measure(font, s);
    }
    int averageCharWidth(const LogFont &font) const override
    {
        ++calls;
        return inner.averageCharWidth(font);
    }
};

TEST_F(TextLayoutTest, relayoutMeasuresNothing)
{
    fillText(text, {glyph(20), glyph(20), glyph(20), distributedEnd()});
    CountingMeasurer counting;
    TextServices::setMeasurer(&counting);
    text.relayout();
    TextServices::setMeasurer(&services.measurer);
    EXPECT_EQ(counting.calls, 0);
}

TEST_F(TextLayoutTest, measuringSetsSizeFromTheDisplayText)
{
    services.measurer.charWidths = {{u'a', 13}, {u'b', 0}};
    LogFont textFont = services.settings.textFont; // 20 high, 10 per character
    struct Case {
        uint16_t code;
        QString display;
        const LogFont *font;
        int width, height;
        QString displayAfter;
    };
    const Case cases[] = {
        {u'a', QString(), nullptr, 13, 32, QStringLiteral("a")}, // empty display text: the glyph
        {u'a', QStringLiteral("aa"), nullptr, 26, 32, QStringLiteral("aa")}, // attached glyph measured too
        {u'b', QString(), nullptr, 10, 32, QStringLiteral("b")}, // zero width: average char width
        {25, QStringLiteral(" "), nullptr, 1, 32, QStringLiteral(" ")}, // narrow separator
        {u'x', QString(), &textFont, 10, 20, QStringLiteral("x")}, // font replaced first
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        ScoreCell cell = ScoreCell::makeDefault();
        cell.codeWord = c.code;
        cell.displayText = c.display;
        cell.box = Box{100, 200, 0, 0};
        text.measureCell(cell, c.font);
        EXPECT_EQ(cell.width, c.width);
        EXPECT_EQ(cell.height, c.height);
        EXPECT_EQ(cell.displayText, c.displayAfter);
        EXPECT_EQ(cell.box, (Box{100, 200, 100 + c.width, 200 + c.height}));
    }
}

TEST_F(TextLayoutTest, absurdGeometryFromADamagedFileDoesNotOverflow)
{
    CellShape huge = glyph(2000000000, 2000000000);
    huge.columnPreset = 2;
    huge.columnValue = 2000000000;
    huge.linePreset = 4;
    huge.lineValue = 2000000000;
    fillText(text, {huge, huge, lineEnd(), huge, lineEnd()});
    EXPECT_GE(text.pageCount(), 1);
    for (int i = 0; i < text.cellCount(); ++i)
        EXPECT_GE(text.cell(i).row, 1);
}

// --- starting at the changed paragraph ------------------------------------------------

// Everything a layout writes, per cell and for the text.
struct LaidOutCell {
    Box box;
    Box glyphBox;
    int32_t row, column, page, stretched;
    float extraWidth;
    QString connector;
    friend bool operator==(const LaidOutCell &, const LaidOutCell &) = default;
};

struct LaidOutText {
    std::vector<LaidOutCell> cells;
    int rowCount = 0;
    int pageCount = 0;
    std::vector<int32_t> rowHeights;
    QPoint caret;
};

LaidOutText laidOut(const ScoreText &t)
{
    LaidOutText out{{}, t.rowCount(), t.pageCount(), t.rowHeights(), t.caretPosition()};
    for (int i = 0; i < t.cellCount(); ++i) {
        const ScoreCell &c = t.cell(i);
        out.cells.push_back({c.box, c.glyphBox, c.row, c.column, c.page, c.stretched, c.extraWidth, c.connectorText});
    }
    return out;
}

// Empty when equal, else where they first differ.
std::string difference(const LaidOutText &a, const LaidOutText &b)
{
    std::ostringstream out;
    if (a.rowCount != b.rowCount || a.pageCount != b.pageCount || a.caret != b.caret)
        out << "rows " << a.rowCount << "/" << b.rowCount << " pages " << a.pageCount << "/" << b.pageCount;
    if (a.rowHeights != b.rowHeights)
        out << " row heights differ (" << a.rowHeights.size() << "/" << b.rowHeights.size() << " rows)";
    if (a.cells.size() != b.cells.size())
        out << " cell counts " << a.cells.size() << "/" << b.cells.size();
    for (size_t i = 0; i < std::min(a.cells.size(), b.cells.size()); ++i)
        if (!(a.cells[i] == b.cells[i])) {
            out << " cell " << i << ": row " << a.cells[i].row << "/" << b.cells[i].row << " box "
                << a.cells[i].box.left << "," << a.cells[i].box.top << "/" << b.cells[i].box.left << ","
                << b.cells[i].box.top;
            break;
        }
    return out.str();
}

// Two texts take the same random edits: one is laid out after each edit
// from the paragraph the edit changed, the other whole. Random texts mix
// glyphs, notes that get connectors, heightless glyphs and both line ends,
// every column and line spacing preset, on narrow pages a few rows high;
// the edits insert, delete runs, change sizes and presets in place, turn
// glyphs into line ends and back, and now and then move the text's edges.
// The cells drawing picks for a band are checked on the same texts.
TEST(IncrementalLayoutTest, layoutFromTheChangedParagraphEqualsWholeLayoutOnRandomTexts)
{
    FakeTextServices services;
    services.glyphs.descriptors[0x9001] = QStringLiteral("101");
    services.glyphs.descriptors[0x9002] = QStringLiteral("202");
    for (int mode = 0; mode < 5; ++mode)
        services.maps.set(mode, 95, 0x8F10u + static_cast<uint32_t>(mode));
    const uint16_t codes[] = {0x31, 0x31, 0x31, 0x9001, 0x9002, 0x8EFF, 13, 10};

    std::mt19937 random(20261213);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };
    auto shapeCell = [&](ScoreCell &c, uint16_t code) {
        c.codeWord = code;
        c.displayText = QString(QChar(code));
        c.width = pick(120);
        c.height = pick(80);
        c.columnSpacingPreset = pick(6) < 4 ? 0 : pick(3);
        c.columnSpacingValue = pick(20);
        c.lineSpacingPreset = pick(6) < 4 ? 0 : pick(6) - 1;
        c.lineSpacingValue = pick(10);
    };

    int edits = 0;
    int partial = 0;
    for (int round = 0; round < 30; ++round) {
        ScoreText incremental;
        ScoreText whole;
        const Box rect{40, 40, 40 + 150 + pick(500), 240 + pick(300)};
        for (ScoreText *t : {&incremental, &whole}) {
            t->setTextRectangle(rect);
            t->setMargins(Box{20, 30, 20, 50});
        }
        const int cells = 40 + pick(400);
        const auto seed = random();
        for (ScoreText *t : {&incremental, &whole}) {
            std::mt19937 same(seed);
            std::swap(random, same);
            for (int i = 0; i < cells; ++i)
                t->insertCode(codes[pick(8)], nullptr, 0);
            for (int i = 0; i < t->cellCount(); ++i)
                shapeCell(t->cell(i), t->cell(i).glyph());
            t->cell(t->cellCount() - 1).codeWord = pick(2) ? 13 : 10; // still a line end
            std::swap(random, same);
        }
        incremental.relayout();
        whole.relayoutWhole();

        for (int e = 0; e < 40; ++e, ++edits) {
            const auto editSeed = random();
            for (ScoreText *t : {&incremental, &whole}) {
                std::mt19937 same(editSeed);
                std::swap(random, same);
                const int n = t->cellCount();
                const int at = pick(n - 1); // never the final line end
                switch (pick(9)) {
                case 0:
                case 1:
                case 2:
                    t->setCaretAndAnchor(at, at);
                    t->insertCode(codes[pick(8)], nullptr, 0);
                    shapeCell(t->cell(at), t->cell(at).glyph());
                    break;
                case 3:
                    t->setCaretAndAnchor(at, std::min(n - 1, at + 1 + pick(5)));
                    t->deleteSelection();
                    break;
                case 4:
                    t->cell(at).width = pick(120);
                    break;
                case 5:
                    t->cell(at).height = pick(80);
                    break;
                case 6:
                    shapeCell(t->cell(at), codes[pick(8)]);
                    break;
                case 7:
                    t->cell(at).columnSpacingPreset = pick(3);
                    t->cell(at).lineSpacingPreset = pick(6) - 1;
                    break;
                case 8:
                    if (pick(4) == 0)
                        t->setTextRectangle(Box{40, 40, 40 + 150 + pick(500), 240 + pick(300)});
                    else
                        t->setCaretAndAnchor(at, at);
                    break;
                }
                std::swap(random, same);
            }
            incremental.relayout();
            whole.relayoutWhole();
            partial += incremental.lastLayoutSpan() < incremental.cellCount() ? 1 : 0;
            const std::string diff = difference(laidOut(incremental), laidOut(whole));
            ASSERT_EQ(diff, "") << "round " << round << ", edit " << e;

            // Drawing looks only at the cells of the band it paints: every
            // cell whose box meets the band lies in the range given for it.
            const int bandTop = pick(2000) - 200;
            const int bandBottom = bandTop + pick(600);
            const auto [first, end] = incremental.cellsInBand(bandTop, bandBottom);
            for (int i = 0; i < incremental.cellCount(); ++i) {
                const Box &box = std::as_const(incremental).cell(i).box;
                if (box.top < bandBottom && bandTop < box.bottom)
                    ASSERT_TRUE(i >= first && i < end) << "cell " << i << " outside " << first << ".." << end;
            }
        }
    }
    // Most edits leave a part of the text alone.
    EXPECT_GT(partial, edits / 2);
}

TEST(IncrementalLayoutTest, typingInTheMiddleOfALongTextLaysOutOnlyItsParagraph)
{
    FakeTextServices services;
    ScoreText text;
    text.setTextRectangle(Box{40, 40, 740, 900});
    for (int i = 0; i < 3000; ++i)
        text.insertCode(i % 31 == 30 ? GlyphCode::LineEnd : 0x31u, nullptr, 0);
    text.relayout();
    ASSERT_EQ(text.lastLayoutSpan(), text.cellCount());

    text.setCaretAndAnchor(1500, 1500);
    text.typeCode(0x31, nullptr, 0);
    EXPECT_LE(text.lastLayoutSpan(), 32); // its own paragraph: 31 glyphs and the line end
    const LaidOutText typed = laidOut(text);
    text.relayoutWhole();
    EXPECT_EQ(difference(typed, laidOut(text)), "");

    // Enter splits the paragraph: every later row moves down.
    text.typeCode(GlyphCode::LineEnd, nullptr, 0);
    EXPECT_GT(text.lastLayoutSpan(), 1400);
    const LaidOutText split = laidOut(text);
    text.relayoutWhole();
    EXPECT_EQ(difference(split, laidOut(text)), "");
}

} // namespace
} // namespace melonta
