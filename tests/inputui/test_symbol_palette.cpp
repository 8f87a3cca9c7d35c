// The symbol palette pages: which buttons a page gets, where they sit, what
// they are called for screen readers and what clicks report.
#include "WidgetTestApplication.h"

#include "input/ui/GlyphNames.h"
#include "input/ui/SymbolPalette.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace melonta;

namespace {

// Category c holds c + 1 codes 0x9000 + 16c + i, except category 3, which is
// empty; position 2 of category 5 is a hole ending that page early.
uint32_t fakeSymbol(int category, int position)
{
    if (category == 3 || position > category)
        return 0;
    if (category == 5 && position == 2)
        return 0;
    return 0x9000 + 16 * category + position;
}

} // namespace

TEST(SymbolPalette, tenNamedPagesFilledUntilTheFirstEmptyCode)
{
    QTabWidget tabs;
    int clicks = 0;
    SymbolPalette::fillTabs(
        tabs, fakeSymbol, [&](uint16_t, bool) { ++clicks; }, [](uint16_t) {});
    ASSERT_EQ(tabs.count(), 10);
    EXPECT_EQ(tabs.tabText(0), QStringLiteral("常用类1"));
    EXPECT_EQ(tabs.tabText(9), QStringLiteral("民乐.二胡"));
    const int expected[10] = {1, 2, 3, 0, 5, 2, 7, 8, 9, 10};
    for (int i = 0; i < 10; ++i) {
        auto *page = qobject_cast<SymbolPalettePage *>(tabs.widget(i));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->buttons().size(), expected[i]) << "page " << i;
    }
    auto *page = qobject_cast<SymbolPalettePage *>(tabs.widget(4));
    EXPECT_EQ(page->buttons()[3]->code(), 0x9043);
    EXPECT_EQ(page->buttons()[3]->text(), QString(QChar(0x9043)));
    EXPECT_EQ(page->buttons()[3]->font().family(), QStringLiteral("Melonta"));
    EXPECT_EQ(page->buttons()[3]->font().pointSize(), 18);
    EXPECT_TRUE(page->buttons()[3]->toolTip().startsWith(QStringLiteral("单击按钮")));
}

TEST(SymbolPalette, buttonsThreeToARow)
{
    EXPECT_EQ(SymbolPalettePage::buttonRect(0), QRect(QPoint(10, 10), QPoint(39, 39)));
    EXPECT_EQ(SymbolPalettePage::buttonRect(1), QRect(QPoint(50, 10), QPoint(84, 39)));
    EXPECT_EQ(SymbolPalettePage::buttonRect(5), QRect(QPoint(90, 50), QPoint(124, 79)));
    EXPECT_EQ(SymbolPalettePage::contentSize(4), QSize(50, 90));
    EXPECT_EQ(SymbolPalettePage::contentSize(0), QSize(55, 55));
}

TEST(SymbolPalette, clicksReportTheCodeAndShift)
{
    SymbolPalettePage page(0, {0x03BB, 0x00B3});
    page.resize(150, 300);
    page.show();
    QSignalSpy clicked(&page, &SymbolPalettePage::symbolClicked);
    QSignalSpy doubled(&page, &SymbolPalettePage::symbolDoubleClicked);
    SymbolButton *button = page.buttons()[1];
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked[0][0].value<uint16_t>(), 0x00B3);
    QTest::mouseDClick(page.buttons()[0], Qt::LeftButton);
    ASSERT_EQ(doubled.size(), 1);
    EXPECT_EQ(doubled[0][0].value<uint16_t>(), 0x03BB);
}

TEST(SymbolPalette, accessibleNamesComeFromTheGlyphTable)
{
    SymbolButton arch(0x03BB);
    EXPECT_EQ(arch.accessibleName(), QStringLiteral("part icon: slur arch"));
    SymbolButton unknown(0xFFFE);
    EXPECT_EQ(unknown.accessibleName(), QStringLiteral("U+FFFE"));
    const auto names = GlyphNames::parse(QStringLiteral("# comment\n00B3\topening wedge\trecipe\nzz\tbad\n03BB\n"));
    EXPECT_EQ(names.size(), 1);
    EXPECT_EQ(names.value(0xB3), QStringLiteral("opening wedge"));
}

TEST(SymbolPalette, pagesStepSixtyPixelsKeepTheirPlaceInProportionAndLeaveTheWheel)
{
    QVector<uint16_t> codes;
    for (int i = 0; i < 90; ++i) // 30 rows: 1210 pixels
        codes.push_back(static_cast<uint16_t>(0x9001 + i));
    SymbolPalettePage page(0, codes);
    page.resize(160, 300);
    page.show();
    QScrollBar *bar = page.verticalScrollBar();
    EXPECT_EQ(bar->singleStep(), SymbolPalettePage::kLineStep);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(bar->value(), 60);
    bar->setValue(300);
    const int oldPage = page.viewport()->height();
    page.resize(160, 450);
    const int newPage = page.viewport()->height();
    EXPECT_EQ(bar->value(), 300 * newPage / oldPage);
    EXPECT_EQ(bar->singleStep(), SymbolPalettePage::kLineStep);

    const int before = bar->value();
    QWheelEvent wheel(QPointF(50, 50), page.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(page.viewport(), &wheel);
    EXPECT_EQ(bar->value(), before);
    EXPECT_FALSE(wheel.isAccepted());

    // The rule itself: no scaling from nothing, held below total - page.
    EXPECT_EQ(SymbolPalettePage::rescaledPosition(0, 100, 200, 1000), 0);
    EXPECT_EQ(SymbolPalettePage::rescaledPosition(400, 100, 200, 1000), 799);
    EXPECT_EQ(SymbolPalettePage::rescaledPosition(400, 0, 200, 1000), 400);
    EXPECT_EQ(SymbolPalettePage::rescaledPosition(400, 100, 1000, 1000), 0);
}
