// The all-pages image of image export: size, placement of pages and parts,
// layers and the absence of editing marks.

#include "document/ScoreText.h"
#include "output/DocumentImage.h"
#include "output/PagePainter.h"
#include "parts/PartList.h"
#include "parts/PictureStore.h"
#include "parts/ScorePart.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace melonta;

namespace {

ScorePart line(Box rect, uint32_t layer)
{
    ScorePart p = ScorePart::create(1026); // a horizontal line through the middle
    p.rect = rect;
    p.lineWidth = 8;
    p.style = (p.style & ~(PartStyle::FrontLayer | PartStyle::BackLayer)) | layer;
    return p;
}

bool isWhite(const QImage &image, int x, int y) { return image.pixel(x, y) == qRgb(255, 255, 255); }

} // namespace

TEST(PageRenderer, imageHoldsEveryPageAtTheZoom)
{
    PartList parts;
    PictureStore pictures;
    PageSource source;
    source.parts = &parts;
    source.pictures = &pictures;
    source.pageWidth = 200;
    source.pageHeight = 300;
    source.pageCount = 3;
    const QImage image = renderDocumentImage(source, 0.5);
    EXPECT_EQ(image.size(), QSize(100, 450));
    EXPECT_EQ(renderDocumentImage(source, 2.0).size(), QSize(400, 1800));
    EXPECT_TRUE(isWhite(image, 0, 0));
    EXPECT_TRUE(isWhite(image, 99, 449));
}

TEST(PageRenderer, partsLandAtTheirPagePositionsWithoutSelectionMarks)
{
    PartList parts;
    // Page 2 of 300-unit pages starts at y = 320; the part's line runs
    // through y = 340 from x = 40 to 140, i.e. pixels (20..120, 320).
    parts.add(line({40, 330, 140, 350}, PartStyle::FrontLayer)); // stays selected
    parts.add(line({40, 30, 140, 50}, PartStyle::BackLayer));
    ScorePart hidden = line({40, 600, 140, 620}, 0); // no layer: never drawn
    parts.add(hidden);
    ASSERT_EQ(parts.selectedCount(), 1);

    PageSource source;
    source.parts = &parts;
    source.pageWidth = 200;
    source.pageHeight = 300;
    source.pageCount = 3;
    ScoreText text;
    source.text = &text;
    const QImage image = renderDocumentImage(source, 1.0);
    ASSERT_EQ(image.size(), QSize(200, 900));
    EXPECT_FALSE(isWhite(image, 70, 320)); // front-layer line on page 2
    EXPECT_FALSE(isWhite(image, 70, 20)); // back-layer line on page 1
    EXPECT_TRUE(isWhite(image, 70, 590)); // the part without a layer
    // The selected part has no frame or handles in an export.
    for (int x = 14; x < 130; ++x)
        EXPECT_TRUE(isWhite(image, x, 308)) << x;
    EXPECT_TRUE(isWhite(image, 17, 307));
}

TEST(PageRenderer, unusableSizesGiveANullImage)
{
    PageSource source;
    for (double zoom : {0.0, -1.0, std::nan("")})
        EXPECT_TRUE(renderDocumentImage(source, zoom).isNull()) << zoom;
    source.pageCount = 0;
    EXPECT_TRUE(renderDocumentImage(source, 1.0).isNull());
    source.pageCount = 100000; // far beyond what memory allows
    EXPECT_TRUE(renderDocumentImage(source, 10.0).isNull());
}

TEST(PageRenderer, notationTextIsDrawnBetweenTheLayers)
{
    ScoreText text;
    text.insertPlainText(QStringLiteral("HHHH"));
    const Box box = text.cell(0).box;
    ASSERT_FALSE(box.isEmpty());
    PartList parts;
    // A back-layer bar under the first cell and a front-layer one over it.
    ScorePart under = line({box.left, box.top, box.right + 40, box.bottom}, PartStyle::BackLayer);
    under.lineWidth = 2 * box.height();
    under.lineColour = 0x0000FF; // red
    parts.add(under);
    parts.clearSelection();

    PageSource source;
    source.text = &text;
    source.parts = &parts;
    const QImage withText = renderDocumentImage(source, 1.0);
    source.text = nullptr;
    const QImage withoutText = renderDocumentImage(source, 1.0);
    const QRect cell(box.left - 20, box.top - 20, box.width(), box.height());
    int differing = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            differing += withText.pixel(x, y) != withoutText.pixel(x, y);
    EXPECT_GT(differing, 0); // the glyph is drawn over the back-layer bar
}

// Each product of size and zoom is truncated to whole pixels.
TEST(PageRenderer, imageSizeTruncatesEachProduct)
{
    PageSource source; // one A4 page, 840 × 1188 units
    struct Case {
        double zoom;
        QSize size;
    };
    const Case cases[] = {
        {1.7, QSize(1428, 2019)}, // 1188 × 1.7 = 2019.6
        {1.4, QSize(1176, 1663)}, // 1663.2
        {0.35, QSize(294, 415)}, // 415.8
    };
    for (const Case &c : cases)
        EXPECT_EQ(documentImageSize(source, c.zoom), c.size) << c.zoom;
    EXPECT_EQ(renderDocumentImage(source, 1.7).size(), QSize(1428, 2019));
    // Far beyond a gigabyte: refused, not attempted.
    source.pageCount = 1000;
    EXPECT_TRUE(documentImageSize(source, 1.0).isEmpty());
}
