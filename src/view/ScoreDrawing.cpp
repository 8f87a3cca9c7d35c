/*
 * drawScore paints the part of the document that meets the clip, each layer over the one before
 * it. The order is back-layer parts, then the furniture and separator of each page the clip meets
 * (screen only), then the text, then front-layer parts. Pages stack downwards from a 20-unit
 * origin, one pageHeight apart.
 */
#include "view/ScoreDrawing.h"

#include "document/ScoreText.h"
#include "document/TextRenderer.h"
#include "parts/PartRenderer.h"
#include "parts/PartStyle.h"
#include "score/CMelontaDoc.h"

#include <QPainter>

namespace melonta {

namespace {

// Offset of the first page's top-left corner from the document origin in both x and y; every page
// coordinate here adds it.
constexpr int kPageOrigin = 20;
const QColor kFurnitureColour(0xC8, 0xC8, 0xC8);

// Margin corner marks and grid of one page whose top is y0.
void drawPageFurniture(QPainter &painter, const CMelontaDoc &document, int y0, const ScoreDrawingOptions &options)
{
    // e is this page's right edge; left, right, top and bottom are the margin lines inside the
    // page whose top is y0.
    const int P = document.pageHeight();
    const int e = document.pageWidth() + kPageOrigin;
    const Box m = document.margins();
    const int left = m.left + kPageOrigin;
    const int right = e - m.right;
    const int top = y0 + m.top;
    const int bottom = y0 + P - m.bottom;

    // Width 0 gives Qt's cosmetic pen, one device pixel wide at any scale.
    painter.setPen(QPen(kFurnitureColour, 0, Qt::DotLine));
    // Each margin corner gets two dotted strokes: along one margin line from the page edge to the
    // corner, then along the other margin line out to the page edge.
    if (options.showDiv) {
        painter.drawLine(left, y0, left, top);
        painter.drawLine(left, top, kPageOrigin, top);
        painter.drawLine(right, y0, right, top);
        painter.drawLine(right, top, e, top);
        painter.drawLine(left, y0 + P, left, bottom);
        painter.drawLine(left, bottom, kPageOrigin, bottom);
        painter.drawLine(right, y0 + P, right, bottom);
        painter.drawLine(right, bottom, e, bottom);
    }
    // gridSize is in millimetres and the document uses four units per millimetre, so a 5 mm grid
    // steps 20 units. A zero or negative size draws no grid. Lines start at the left and top
    // margins and stop at the last step that does not pass right or bottom.
    const int step = options.gridSize * 4;
    if (options.showGrid && step > 0) {
        for (int x = left; x <= right; x += step)
            painter.drawLine(x, top, x, bottom);
        for (int y = top; y <= bottom; y += step)
            painter.drawLine(left, y, right, y);
    }
}

} // namespace

void drawScore(QPainter &painter, const CMelontaDoc &document, const Box &clip, const ScoreDrawingOptions &options,
               TextRenderer &textRenderer)
{
    const int pageHeight = document.pageHeight();
    const int pageCount = document.pageCount();

    PartDrawContext context;
    context.device = options.device;
    context.pictures = &document.pictures();
    context.pageHeight = pageHeight;
    // Distance from the document origin to the last page's bottom, e.g. 20 + 1188 × 2 = 2396 for
    // two pages of 1188 units.
    context.totalHeight = kPageOrigin + pageHeight * pageCount;
    context.clip = clip;
    context.handleSize = options.handleSize;
    const PartRenderer parts(context);
    parts.drawList(painter, document.parts(), PartStyle::BackLayer);

    // A printer gets neither furniture nor separators, only parts and text.
    const bool printing = options.device == DeviceKind::Printer;
    if (!printing) {
        const int e = document.pageWidth() + kPageOrigin;
        for (int i = 1; i <= pageCount; ++i) {
            const int y0 = kPageOrigin + pageHeight * (i - 1);
            // Page i spans y0 to y0 + pageHeight, and pages wholly above or below the clip are
            // skipped. With pageHeight 1188, page 2 starts at 20 + 1188 = 1208.
            if (y0 > clip.bottom || y0 + pageHeight < clip.top)
                continue;
            drawPageFurniture(painter, document, y0, options);
            // The solid separator lies on the bottom edge of page i, which is the top of page i +
            // 1; metafile copies leave it out.
            if (!options.metafile) {
                painter.setPen(QPen(Qt::black, 0));
                painter.drawLine(kPageOrigin, kPageOrigin + pageHeight * i, e, kPageOrigin + pageHeight * i);
            }
        }
    }

    // Text is drawn over the back-layer parts and furniture, and front-layer parts are drawn over
    // the text.
    textRenderer.drawText(painter, document.text(), clip, options.device);
    parts.drawList(painter, document.parts(), PartStyle::FrontLayer);
}

} // namespace melonta
