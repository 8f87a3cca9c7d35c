/*
 * Draws a range of score pages onto any painter already mapped to document units. The layer order
 * is back-layer parts, furniture, notation text, front-layer parts, then highlight boxes.
 * PageSource::of copies pointers and page measurements out of a document, so the document must
 * outlive the source. paint clamps the page range and derives one drawing area from the clip and
 * the device. That area is shared with the part renderer and the text renderer. A caller-supplied
 * TextRenderer is reused; otherwise each paint call makes its own.
 */
#include "output/PagePainter.h"

#include "document/ScoreText.h"
#include "document/TextRenderer.h"
#include "output/PageGeometry.h"
#include "parts/PartList.h"
#include "parts/PartRenderer.h"
#include "parts/PartStyle.h"
#include "score/CMelontaDoc.h"

#include <QPainter>
#include <optional>

namespace melonta {

namespace {

// Light grey for the dotted margin marks and grid.
const QColor kFurnitureColour(0xC8, 0xC8, 0xC8);

// When a and b do not overlap, the result has left above right or top above bottom; nothing here
// normalises it.
Box intersect(const Box &a, const Box &b)
{
    return Box{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
}

} // namespace

PageSource PageSource::of(const CMelontaDoc &document)
{
    PageSource source;
    source.text = &document.text();
    source.parts = &document.parts();
    source.pictures = &document.pictures();
    source.pageWidth = document.pageWidth();
    source.pageHeight = document.pageHeight();
    source.pageCount = document.pageCount();
    source.margins = document.margins();
    return source;
}

void PagePainter::paintAll(QPainter &painter, const PagePaintOptions &options) const
{
    // A page count of zero or below still draws page 1.
    paint(painter, 1, std::max(m_source.pageCount, 1), options);
}

void PagePainter::paint(QPainter &painter, int firstPage, int lastPage, const PagePaintOptions &options) const
{
    // With 3 pages, paint(0, 9) draws 1..3, and paint(3, 2) draws only page 3, because lastPage is
    // never below firstPage.
    const int pages = std::max(m_source.pageCount, 1);
    firstPage = std::clamp(firstPage, 1, pages);
    lastPage = std::clamp(lastPage, firstPage, pages);
    const Box range = PageGeometry::pagesBox(m_source.pageWidth, m_source.pageHeight, firstPage, lastPage);
    // The screen draws the desk around the pages too; other devices stop at
    // the paper's edge.
    const bool screen = options.device == DeviceKind::Screen;
    // With a clip, the screen keeps it as given, even beyond the pages, while other devices keep
    // only its part within the page range. Without a clip, the page range itself is used.
    const Box area = options.clip ? (screen ? *options.clip : intersect(*options.clip, range)) : range;

    // save/restore undoes the clip and the pens set by the furniture, leaving the caller's painter
    // as it was.
    painter.save();
    if (!screen)
        painter.setClipRect(area.toQRectF(), Qt::IntersectClip);

    PartDrawContext context;
    context.device = options.device;
    context.pictures = m_source.pictures;
    context.pageHeight = m_source.pageHeight;
    // The bottom edge of the whole stack: 20 + pages × page height, clamped to the 32-bit range.
    context.totalHeight = PageGeometry::pageTop(m_source.pageHeight, pages + 1);
    context.clip = area;
    context.handleSize = options.handleSize;
    const PartRenderer parts(context);

    if (m_source.parts)
        parts.drawList(painter, *m_source.parts, PartStyle::BackLayer);
    // Printers never get furniture. Other devices call drawFurniture, which still checks each
    // switch and draws the page separator only on screen.
    if (options.device != DeviceKind::Printer)
        for (int page = firstPage; page <= lastPage; ++page)
            drawFurniture(painter, page, options);
    if (m_source.text) {
        std::optional<TextRenderer> own;
        TextRenderer *renderer = options.textRenderer;
        // The optional keeps a locally built renderer alive until the end of this block.
        if (!renderer)
            renderer = &own.emplace();
        renderer->drawText(painter, *m_source.text, area, options.device);
    }
    if (m_source.parts)
        parts.drawList(painter, *m_source.parts, PartStyle::FrontLayer);
    // Drawn last so the highlight frames sit over the front-layer parts. Out-of-range indices,
    // including -1, are skipped.
    if (m_source.text)
        for (int index : options.highlights)
            if (index >= 0 && index < m_source.text->cellCount())
                TextRenderer::highlightBox(painter, m_source.text->cell(index).box);
    painter.restore();
}

// Margin corner marks, grid and the line under the page: editing aids the
// screen shows where its switches say so.
void PagePainter::drawFurniture(QPainter &painter, int page, const PagePaintOptions &options) const
{
    const Box paper = PageGeometry::pageBox(m_source.pageWidth, m_source.pageHeight, page);
    // Skips pages lying wholly above or below the clip; the horizontal extent is not checked.
    if (options.clip && (paper.top > options.clip->bottom || paper.bottom < options.clip->top))
        return;
    const Box &m = m_source.margins;
    const int left = paper.left + m.left;
    const int right = paper.right - m.right;
    const int top = paper.top + m.top;
    const int bottom = paper.bottom - m.bottom;

    // Width 0 is a cosmetic pen: one device pixel wide whatever the painter's scale.
    painter.setPen(QPen(kFurnitureColour, 0, Qt::DotLine));
    // Each corner gets two lines, from the paper edges to the margin corner, forming an L at the
    // corner.
    if (options.showDiv) {
        painter.drawLine(left, paper.top, left, top);
        painter.drawLine(left, top, paper.left, top);
        painter.drawLine(right, paper.top, right, top);
        painter.drawLine(right, top, paper.right, top);
        painter.drawLine(left, paper.bottom, left, bottom);
        painter.drawLine(left, bottom, paper.left, bottom);
        painter.drawLine(right, paper.bottom, right, bottom);
        painter.drawLine(right, bottom, paper.right, bottom);
    }
    // gridSize is in millimetres and a document unit is 0.25 mm, so 5 mm gives a step of 20 units.
    // A step of 0 or less skips the grid rather than looping forever.
    const int step = options.gridSize * 4;
    if (options.showGrid && step > 0) {
        for (int x = left; x <= right; x += step)
            painter.drawLine(x, top, x, bottom);
        for (int y = top; y <= bottom; y += step)
            painter.drawLine(left, y, right, y);
    }
    // A solid line along each page's bottom edge separates stacked pages on screen. Vector copies
    // leave it out.
    if (options.device == DeviceKind::Screen && !options.metafile) {
        painter.setPen(QPen(Qt::black, 0));
        painter.drawLine(paper.left, paper.bottom, paper.right, paper.bottom);
    }
}

} // namespace melonta
