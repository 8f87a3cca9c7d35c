// Drawing of the notation text, checked pixel by pixel on images with a small
// block-glyph font registered under the notation family name (see
// tests/data/render-font): glyph placement and clipping, connectors,
// underlines, line-end marks, selection inversion and highlighting.
#include "FakeTextServices.h"

#include "document/Colour.h"
#include "document/ScoreText.h"
#include "document/TextRenderer.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace melonta {
namespace {

// Opaque white as at() reports it, since at() forces the alpha byte to full.
constexpr QRgb White = 0xFFFFFFFF;

bool renderFontLoaded()
{
    // The static local registers the font once per process; later calls reuse the stored id. An id
    // below zero means registration failed.
    static const int id
        = QFontDatabase::addApplicationFont(QStringLiteral(MELONTA_TEST_DATA_DIR "/render-font/render-test.ttf"));
    return id >= 0;
}

class TextRendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without the block-glyph font every pixel check would run against some fallback font, so
        // the test stops here instead.
        ASSERT_TRUE(renderFontLoaded());
        // A new QImage holds undefined pixels, so filling it white means any non-white pixel
        // afterwards comes from drawing.
        image.fill(Qt::white);
    }

    // A notation cell 20 units high drawing the full-line block glyph "1".
    static ScoreCell blockCell(const Box &glyphBox, uint32_t colour = colourRef(255, 0, 0))
    {
        // box and glyphBox are given the same rectangle, so the cell has no room beside the glyph
        // unless a test widens box afterwards.
        ScoreCell cell = ScoreCell::makeDefault();
        cell.codeWord = u'1';
        cell.displayText = QStringLiteral("1");
        cell.font.height = -20;
        cell.width = 20;
        cell.height = 20;
        cell.colour = colour;
        cell.box = glyphBox;
        cell.glyphBox = glyphBox;
        return cell;
    }

    void draw(const ScoreCell &cell, bool selected = false, DeviceKind device = DeviceKind::Screen)
    {
        // The painter lives only for this call and ends when it goes out of scope, so the pixels
        // are final before the test reads them.
        QPainter painter(&image);
        renderer.drawCell(painter, cell, selected, device);
    }

    // ORing in 0xFF000000 makes comparisons ignore the stored alpha byte, so results compare equal
    // to qRgb values.
    QRgb at(int x, int y) const { return image.pixel(x, y) | 0xFF000000; }

    // Rows of column x whose pixel is not white, from y0 to y1 inclusive.
    std::vector<int> paintedRows(int x, int y0, int y1) const
    {
        // Rows are collected top to bottom, so tests can compare against an ascending list or read
        // front() and back() as the first and last painted rows.
        std::vector<int> rows;
        for (int y = y0; y <= y1; ++y)
            if (at(x, y) != White)
                rows.push_back(y);
        return rows;
    }

    // Tests set services.settings.showCr to switch line-end marks on and off. Being declared
    // first, it is constructed before the renderer.
    FakeTextServices services;
    TextRenderer renderer;
    QImage image{200, 200, QImage::Format_RGB32};
};

TEST_F(TextRendererTest, testFontIsTheNotationFamily)
{
    // NoFontMerging turns off fallback to other families, so QFontInfo names the family actually
    // matched and the check fails unless the test font answers to this name.
    QFont font(QStringLiteral("Melonta"));
    font.setStyleStrategy(QFont::NoFontMerging);
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Melonta"));
}

TEST_F(TextRendererTest, glyphIsBottomAlignedInItsGlyphBox)
{
    draw(blockCell(Box{10, 10, 30, 50}));
    // The glyph is 20 high and the box bottom is 50, so painting runs from 50 - 20 = 30 to 49. The
    // bottom edge is exclusive, as the right edge is at x = 30.
    EXPECT_EQ(paintedRows(15, 0, 60),
              (std::vector<int>{30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49}));
    EXPECT_EQ(at(15, 40), qRgb(255, 0, 0));
    EXPECT_EQ(at(9, 40), White);
    EXPECT_EQ(at(10, 40), qRgb(255, 0, 0));
    EXPECT_EQ(at(29, 40), qRgb(255, 0, 0));
    EXPECT_EQ(at(30, 40), White);
}

TEST_F(TextRendererTest, glyphTallerThanItsRowIsCutAtTheRowTop)
{
    draw(blockCell(Box{10, 40, 30, 50}));
    // With the box top at 40, the glyph that would start at row 30 keeps only rows 40 to 49.
    EXPECT_EQ(paintedRows(15, 0, 60), (std::vector<int>{40, 41, 42, 43, 44, 45, 46, 47, 48, 49}));
}

TEST_F(TextRendererTest, glyphWiderThanItsGlyphBoxIsNotCutAtTheRight)
{
    ScoreCell cell = blockCell(Box{10, 10, 20, 50});
    cell.displayText = QStringLiteral("11"); // an attached glyph makes it 40 wide
    cell.width = 40;
    draw(cell);
    // Painting starts at the box left of 10 and covers the 40-unit width, so columns 10 to 49 are
    // painted even though the box ends at 20.
    EXPECT_EQ(at(49, 40), qRgb(255, 0, 0));
    EXPECT_EQ(at(50, 40), White);
}

TEST_F(TextRendererTest, connectorFillsTheRestOfTheBoxAndStopsAtItsEnd)
{
    ScoreCell cell = blockCell(Box{10, 10, 110, 50});
    cell.connectorText = QString(QChar(0x8F11)); // bar 6 to 10 units above the baseline at 46
    draw(cell);
    // Column 60 lies between the glyph's end at 30 and the box right at 110, so only the connector
    // bar shows there. That is baseline 46 minus 10 to minus 6, giving rows 36 to 39.
    EXPECT_EQ(paintedRows(60, 0, 60), (std::vector<int>{36, 37, 38, 39}));
    // Column 110, the box's right value itself, is still painted and column 111 is not. Column 140
    // checks that nothing runs past the box.
    EXPECT_EQ(at(110, 37), qRgb(255, 0, 0));
    EXPECT_EQ(at(111, 37), White);
    EXPECT_EQ(at(140, 37), White);
}

TEST_F(TextRendererTest, textUnderlinesDrawAtMostFourLines)
{
    struct Case {
        int underlines;
        std::vector<int> rows;
    };
    // Box 100 high: pen 2 units centred on each line; cell 96 high: lines 8 apart.
    const Case cases[] = {
        {0, {}},
        {1, {99, 100}},
        {6, {99, 100, 107, 108, 115, 116, 123, 124}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.underlines);
        // Each case starts from a white image, so rows painted by an earlier case cannot leak into
        // this one.
        image.fill(Qt::white);
        ScoreCell cell = blockCell(Box{120, 0, 180, 100});
        // A space draws no ink, so every painted pixel in column 150 comes from the underlines.
        cell.displayText = QStringLiteral(" ");
        cell.height = 96;
        cell.textUnderlines = c.underlines;
        cell.colour = colourRef(0, 0, 255);
        draw(cell);
        EXPECT_EQ(paintedRows(150, 0, 199), c.rows);
        if (!c.rows.empty()) {
            EXPECT_EQ(at(150, 100), qRgb(0, 0, 255));
            EXPECT_EQ(at(120, 100), qRgb(0, 0, 255));
            // The underline spans the whole box width, from column 120 up to the exclusive right
            // edge at 180.
            EXPECT_EQ(at(179, 100), qRgb(0, 0, 255));
            EXPECT_EQ(at(180, 100), White);
        }
    }
}

TEST_F(TextRendererTest, lineEndMarksShowOnlyOnScreenWithShowCrOn)
{
    struct Case {
        uint16_t code;
        bool showCr;
        DeviceKind device;
        QRgb expected;
    };
    // A carriage return (13) and a line feed (10) get different mark colours on screen. Turning
    // showCr off, or drawing for the printer or export, leaves no mark at all.
    const Case cases[] = {
        {13, true, DeviceKind::Screen, qRgb(0xC8, 0xC8, 0xC8)},
        {10, true, DeviceKind::Screen, qRgb(255, 120, 120)},
        {13, false, DeviceKind::Screen, White},
        {13, true, DeviceKind::Printer, White},
        {10, true, DeviceKind::Export, White},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        image.fill(Qt::white);
        services.settings.showCr = c.showCr;
        ScoreCell cell = ScoreCell::makeDefault();
        cell.codeWord = c.code;
        cell.box = Box{50, 60, 60, 100};
        cell.glyphBox = cell.box;
        draw(cell, false, c.device);
        // Mark square: 2 to 12 units right of the box left, 4 to 14 above its bottom.
        EXPECT_EQ(at(56, 92), c.expected);
        // The square covers columns 52 to 62 and rows 86 to 96, so row 92 is inside it while rows
        // 85 and 97 sit just outside.
        EXPECT_EQ(at(56, 97), White);
        EXPECT_EQ(at(56, 85), White);
    }
}

TEST_F(TextRendererTest, selectedCellIsInvertedOnScreenOnly)
{
    services.settings.showCr = false;
    ScoreCell end = ScoreCell::makeDefault();
    end.codeWord = 13;
    end.box = Box{50, 60, 60, 100};
    draw(end, true, DeviceKind::Screen);
    // Inversion turns the white under the line-end cell to black even though showCr is off. Column
    // 60 is the exclusive right edge.
    EXPECT_EQ(at(55, 80), qRgb(0, 0, 0));
    EXPECT_EQ(at(60, 80), White);
    image.fill(Qt::white);
    draw(end, true, DeviceKind::Printer);
    EXPECT_EQ(at(55, 80), White);

    image.fill(Qt::white);
    draw(blockCell(Box{10, 10, 30, 50}), true, DeviceKind::Screen);
    EXPECT_EQ(at(15, 40), qRgb(0, 255, 255)); // red glyph inverted
    // Row 20 is inside the box but above the glyph, which starts at row 30.
    EXPECT_EQ(at(15, 20), qRgb(0, 0, 0)); // white background inverted
}

TEST_F(TextRendererTest, highlightTwiceRestoresThePicture)
{
    // Both formats are tried because the XOR must round-trip whether or not the image stores
    // alpha.
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        SCOPED_TRACE(format);
        image = QImage(200, 200, format);
        image.fill(Qt::white);
        draw(blockCell(Box{10, 10, 30, 50}));
        // copy() takes a deep copy up front, so the reference picture is not changed by later
        // painting on the shared image.
        const QImage before = image.copy();
        auto highlight = [&] {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            // Box{5, 5, 25, 33} scaled by 1.7 covers about 8.5 to 42.5 across and 8.5 to 56.1
            // down, and both sampled pixels fall inside it. Exact restoration is still required
            // despite the antialiasing hint.
            painter.scale(1.7, 1.7); // a zoomed view: edges fall between pixels
            TextRenderer::highlightBox(painter, Box{5, 5, 25, 33});
        };
        highlight();
        // Red and green are XORed with 70 and blue is left alone. White becomes (185, 185, 255)
        // and the red glyph becomes (185, 70, 0). A second pass undoes it exactly.
        EXPECT_EQ(image.pixel(15, 15), qRgb(255 ^ 70, 255 ^ 70, 255));
        EXPECT_EQ(image.pixel(20, 40), qRgb(255 ^ 70, 0 ^ 70, 0));
        EXPECT_NE(image, before);
        highlight();
        EXPECT_EQ(image, before);
    }
}

TEST_F(TextRendererTest, exportDrawsNotationAsPathsInTheSamePlace)
{
    draw(blockCell(Box{10, 10, 30, 50}), false, DeviceKind::Export);
    // Export must put ink in the same rows, 30 to 49, as screen drawing does.
    EXPECT_EQ(paintedRows(15, 0, 60).front(), 30);
    EXPECT_EQ(paintedRows(15, 0, 60).back(), 49);
    EXPECT_EQ(at(20, 40), qRgb(255, 0, 0));
}

TEST_F(TextRendererTest, drawTextDrawsOnlyCellsInTheClipAndMarksTheSelection)
{
    services.settings.showCr = false;
    ScoreText text;
    // Two inserted codes give three cells: the two glyphs and the final line-end cell that cell(2)
    // refers to.
    text.insertCode(u'1', nullptr, 0);
    text.insertCode(u'1', nullptr, 0);
    text.cell(0) = blockCell(Box{10, 10, 30, 50});
    text.cell(1) = blockCell(Box{110, 10, 130, 50});
    text.cell(2).box = Box{130, 10, 140, 50};
    text.setCaretAndAnchor(1, 2); // selects cell 1 only

    QPainter painter(&image);
    // The clip box starts at x = 100, so cell 0 at x 10 to 30 falls outside it and is not drawn at
    // all.
    renderer.drawText(painter, text, Box{100, 0, 200, 200}, DeviceKind::Screen);
    // The painter is ended before the pixels are read, so all drawing has landed in the image.
    painter.end();
    EXPECT_EQ(at(20, 40), White); // outside the clip
    EXPECT_EQ(at(120, 40), qRgb(0, 255, 255)); // selected: inverted red
    EXPECT_EQ(at(135, 40), White); // line end not selected, mark off
}

TEST_F(TextRendererTest, drawingLeavesThePainterAsItWas)
{
    QPainter painter(&image);
    const QPen pen(Qt::green, 3);
    painter.setPen(pen);
    painter.setBackgroundMode(Qt::OpaqueMode);
    ScoreCell cell = blockCell(Box{10, 10, 30, 50});
    // Drawing selected with underlines goes through the inversion and underline steps. The test
    // requires that neither leaves the pen, background mode or composition mode changed for the
    // caller.
    cell.textUnderlines = 2;
    renderer.drawCell(painter, cell, true, DeviceKind::Screen);
    EXPECT_EQ(painter.pen(), pen);
    EXPECT_EQ(painter.backgroundMode(), Qt::OpaqueMode);
    // SourceOver is QPainter's default composition mode, which the caller never changed.
    EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver);
}

} // namespace
} // namespace melonta
