#include "ViewTestSupport.h"

#include "document/TextRenderer.h"
#include "output/PagePainter.h"

#include <QPainter>
#include <QTest>

using namespace melonta;

namespace {

// Pixels of furniture grey in a device column between two rows.
int greyPixelsInColumn(const QImage &image, int x, int top, int bottom)
{
    int count = 0;
    for (int y = top; y < bottom; ++y)
        if (image.pixelColor(x, y) == QColor(0xC8, 0xC8, 0xC8))
            ++count;
    return count;
}

} // namespace

class ViewPaintingTest : public ScoreViewTest {
protected:
    void TearDown() override
    {
        CMelontaView::setOptions(ViewOptions{});
        ScoreViewTest::TearDown();
    }

    QImage render()
    {
        view->renderToBuffer(view->viewport()->rect());
        return view->buffer();
    }
};

TEST_F(ViewPaintingTest, gridStartsAtTheMarginsWithItsSpacing)
{
    view->runCommand(1); // unknown commands are not handled
    view->zoomRestore();
    for (bool showDiv : {false, true}) {
        CMelontaView::setOptions(ViewOptions{showDiv, true, 5});
        const QImage image = render();
        const QPoint origin = view->toDevice(QPointF(0, 0));
        // Vertical grid lines at 60, 80, 100 ... units (left margin 40 + 20).
        const int top = origin.y() + 200;
        const int bottom = origin.y() + 400;
        // Between the vertical lines a column meets only the horizontal ones
        // (one pixel every 20).
        for (int x : {60, 80, 100, 300})
            EXPECT_GT(greyPixelsInColumn(image, origin.x() + x, top, bottom), 50) << x << " " << showDiv;
        for (int x : {70, 90, 110})
            EXPECT_LE(greyPixelsInColumn(image, origin.x() + x, top, bottom), 10) << x << " " << showDiv;
    }
    CMelontaView::setOptions(ViewOptions{false, false, 5});
    const QImage plain = render();
    const QPoint origin = view->toDevice(QPointF(0, 0));
    EXPECT_EQ(greyPixelsInColumn(plain, origin.x() + 80, origin.y() + 200, origin.y() + 400), 0);
}

TEST_F(ViewPaintingTest, typedNotesAreDrawnOnTheWhitePage)
{
    CMelontaView::setOptions(ViewOptions{false, false, 5});
    view->zoomRestore();
    const QImage before = render();
    QTest::keyClicks(view.get(), QStringLiteral("123"));
    const QImage after = render();
    const Box box = text().cell(0).box;
    const QPoint tl = view->toDevice(QPointF(box.left, box.top));
    const QPoint br = view->toDevice(QPointF(box.right, box.bottom));
    int changed = 0;
    for (int y = tl.y(); y < br.y(); ++y)
        for (int x = tl.x(); x < br.x(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                ++changed;
    EXPECT_GT(changed, 0);
    // The desk left of the page is not white; the page is.
    EXPECT_NE(after.pixelColor(view->toDevice(QPointF(10, 100))), QColor(Qt::white));
    EXPECT_EQ(after.pixelColor(view->toDevice(QPointF(400, 300))), QColor(Qt::white));
}

TEST_F(ViewPaintingTest, arrowAfterASelectionLeavesNoHighlight)
{
    QTest::keyClicks(view.get(), QStringLiteral("123"));
    text().setCaretAndAnchor(2, 2);
    const QImage plain = render();
    text().setCaretAndAnchor(3, 0);
    const QImage selected = render();
    EXPECT_NE(plain, selected);
    QTest::keyClick(view.get(), Qt::Key_Left);
    ASSERT_EQ(text().caret(), 2);
    EXPECT_EQ(render(), plain);
}

TEST_F(ViewPaintingTest, playHighlightIsRedrawnWithThePicture)
{
    QTest::keyClicks(view.get(), QStringLiteral("123"));
    const QImage plain = render();
    view->editor().setPlayHighlight(3, 1);
    const QImage lit = render();
    EXPECT_NE(lit, plain);
    view->editor().setPlayHighlight(3, -1);
    EXPECT_EQ(render(), plain);
    // Out-of-range slots and cells are ignored.
    view->editor().setPlayHighlight(16, 0);
    view->editor().setPlayHighlight(0, 999);
    EXPECT_EQ(render(), plain);
}

TEST_F(ViewPaintingTest, printingDrawsNoPageFurniture)
{
    const auto drawn = [this](DeviceKind device) {
        QImage image(880, 1228, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        PagePaintOptions options;
        options.device = device;
        options.showDiv = true;
        options.showGrid = true;
        PagePainter(PageSource::of(*document)).paintAll(painter, options);
        painter.end();
        int furniture = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y) == QColor(0xC8, 0xC8, 0xC8) || image.pixelColor(x, y) == QColor(Qt::black))
                    ++furniture;
        return furniture;
    };
    EXPECT_GT(drawn(DeviceKind::Screen), 1000);
    EXPECT_EQ(drawn(DeviceKind::Printer), 0);
}
