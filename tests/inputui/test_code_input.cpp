// The glyph grid and the code input dialog: the cell table, picking by
// mouse, hexadecimal parsing with its message, and what reaches the target.
#include "WidgetTestApplication.h"

#include "document/UserMessages.h"
#include "input/ui/CodeInputDialog.h"
#include "input/ui/GlyphGrid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace melonta;

namespace {

class RecordingSink final : public MessageSink {
public:
    void showMessage(const QString &text) override { messages << text; }
    QStringList messages;
};

class CodeInputTest : public ::testing::Test {
protected:
    CodeInputTest() { UserMessages::setSink(&sink); }
    ~CodeInputTest() override { UserMessages::setSink(nullptr); }

    RecordingSink sink;
    std::vector<uint16_t> sent;
    CodeInputDialog dialog{[this](uint16_t code) { sent.push_back(code); }};
};

} // namespace

TEST(GlyphGrid, cellTable)
{
    const QVector<uint16_t> &cells = CScrollWnd::cellCodes();
    ASSERT_EQ(cells.size(), 648);
    EXPECT_EQ(cells[0], 0x0019);
    EXPECT_EQ(cells[1], 0x8EFF);
    EXPECT_EQ(cells[2], 0x8F01);
    EXPECT_EQ(cells[8], 0x8F09);
    EXPECT_EQ(cells[9], 0x8F10);
    EXPECT_EQ(cells[642], 0x8D17);
    for (int i = 643; i < 648; ++i)
        EXPECT_EQ(cells[i], 0) << i;
}

TEST(GlyphGrid, cellAtAPoint)
{
    struct Case {
        QPoint point;
        int cell;
    } cases[] = {{{0, 0}, 0},  {{49, 49}, 0},      {{50, 0}, 1},    {{399, 0}, 7}, {{400, 0}, -1},
                 {{0, 50}, 8}, {{399, 4049}, 647}, {{0, 4050}, -1}, {{-1, 10}, -1}};
    for (const Case &c : cases)
        EXPECT_EQ(CScrollWnd::cellAt(c.point), c.cell) << c.point.x() << "," << c.point.y();
}

TEST(GlyphGrid, clicksPickTheScrolledCell)
{
    CScrollWnd grid;
    grid.resize(440, 300);
    grid.show();
    QSignalSpy picked(&grid, &CScrollWnd::glyphPicked);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(75, 25));
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked[0][0].value<uint16_t>(), 0x8EFF);
    EXPECT_FALSE(picked[0][1].toBool());
    EXPECT_EQ(grid.selectedCell(), 1);
    grid.verticalScrollBar()->setValue(100);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, QPoint(25, 0));
    ASSERT_GE(picked.size(), 2);
    EXPECT_EQ(picked.last()[0].value<uint16_t>(), CScrollWnd::cellCodes()[16]);
    EXPECT_TRUE(picked.last()[1].toBool());
    EXPECT_EQ(grid.selectedCell(), 16);
}

TEST(GlyphGrid, aWheelNotchScrollsOneLineOfSixtyPixels)
{
    CScrollWnd grid;
    grid.resize(440, 300);
    grid.show();
    QApplication::setWheelScrollLines(3);
    const auto wheel = [&grid](int delta) {
        QWheelEvent event(QPointF(50, 50), grid.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid.viewport(), &event);
    };
    wheel(-120); // towards the user: down
    EXPECT_EQ(grid.verticalScrollBar()->value(), 60);
    wheel(-240); // two notches: two lines
    EXPECT_EQ(grid.verticalScrollBar()->value(), 180);
    for (int i = 0; i < 4; ++i)
        wheel(-30); // a fine wheel adds up to one notch
    EXPECT_EQ(grid.verticalScrollBar()->value(), 240);
    QApplication::setWheelScrollLines(9); // three lines a notch
    wheel(120);
    EXPECT_EQ(grid.verticalScrollBar()->value(), 60);
    QApplication::setWheelScrollLines(3);
}

TEST(CodeInput, parsing)
{
    struct Case {
        const char *text;
        uint32_t value;
        bool ok;
    } cases[] = {{"", 0, true},      {"9a01", 0x9A01, true}, {"FFFF", 0xFFFF, true}, {"19", 0x19, true},
                 {"9A0G", 0, false}, {" 12", 0, false},      {"-1", 0, false}};
    for (const Case &c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(parseCodeText(QString::fromLatin1(c.text), &ok), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
}

TEST_F(CodeInputTest, aBadCharacterGivesTheMessageAndNothingTyped)
{
    QTest::keyClicks(dialog.codeBox(), QStringLiteral("9A0G"));
    EXPECT_EQ(sink.messages, QStringList{QStringLiteral("数据格式错误！")});
    EXPECT_EQ(dialog.currentCode(), 0u);
    dialog.enterButton()->click();
    EXPECT_TRUE(sent.empty());
}

TEST_F(CodeInputTest, enterSendsAndTheDialogStaysOpen)
{
    dialog.show();
    QTest::keyClicks(dialog.codeBox(), QStringLiteral("9a01"));
    EXPECT_EQ(dialog.currentCode(), 0x9A01u);
    EXPECT_EQ(dialog.preview()->text(), QString(QChar(0x9A01)));
    QTest::keyClick(dialog.codeBox(), Qt::Key_Return);
    dialog.enterButton()->click();
    EXPECT_EQ(sent, (std::vector<uint16_t>{0x9A01, 0x9A01}));
    EXPECT_TRUE(dialog.isVisible());
    dialog.clearButton()->click();
    EXPECT_EQ(dialog.codeBox()->text(), QString());
    EXPECT_EQ(dialog.currentCode(), 0u);
    EXPECT_TRUE(sink.messages.isEmpty());
}

TEST_F(CodeInputTest, gridPicksFillTheBoxAndDoubleClicksSend)
{
    dialog.glyphPicked(0x19, false);
    EXPECT_EQ(dialog.codeBox()->text(), QStringLiteral("0019"));
    EXPECT_TRUE(sent.empty());
    dialog.glyphPicked(0x9A07, true);
    EXPECT_EQ(dialog.codeBox()->text(), QStringLiteral("9A07"));
    EXPECT_EQ(sent, (std::vector<uint16_t>{0x9A07}));
}
