/*
 * Renders whole pages for image export and printing from a PageSource. Each drawing clips to the
 * page area, fills it white and draws back-layer parts, text and front-layer parts, with no
 * furniture or highlights. A source marked Screen is drawn as Export. renderDocumentImage sizes
 * one raster image for every page stacked at a zoom and maps it so document point (20, 20) lands
 * on the top-left pixel.
 */
#include "output/PageRenderer.h"

#include "document/Box.h"
#include "document/DeviceKind.h"
#include "document/ScoreText.h"
#include "document/TextRenderer.h"
#include "parts/PartList.h"
#include "parts/PartRenderer.h"
#include "parts/PartStyle.h"

#include <QPainter>

#include <cmath>

namespace melonta {

namespace {

// Largest image renderDocumentImage makes (1 GiB of 32-bit pixels): beyond
// it the export asks for a smaller zoom instead of exhausting memory.
constexpr int64_t kMaxPixels = int64_t(1) << 28;

void drawArea(QPainter &painter, const PageSource &source, const Box &area)
{
    painter.fillRect(area.toQRectF(), Qt::white);

    PartDrawContext context;
    context.device = source.device == DeviceKind::Screen ? DeviceKind::Export : source.device;
    context.pictures = source.pictures;
    context.pageHeight = source.pageHeight;
    // The bottom of the page stack: 1188-unit pages × 3 give 20 + 3564 = 3584, capped at
    // INT32_MAX.
    context.totalHeight = static_cast<int32_t>(
        std::min<int64_t>(20 + int64_t(source.pageHeight) * std::max(source.pageCount, 1), INT32_MAX));
    context.clip = area;
    const PartRenderer parts(context);

    if (source.parts)
        parts.drawList(painter, *source.parts, PartStyle::BackLayer);
    if (source.text) {
        // A fresh text renderer for every call, so nothing carries over between pages.
        TextRenderer text;
        text.drawText(painter, *source.text, area, context.device);
    }
    if (source.parts)
        parts.drawList(painter, *source.parts, PartStyle::FrontLayer);
}

// Page 2 of 1188-unit pages spans y 1208 to 2396.
Box pageBox(const PageSource &source, int page)
{
    const int32_t top = 20 + (page - 1) * source.pageHeight;
    return {20, top, 20 + source.pageWidth, top + source.pageHeight};
}

} // namespace

void PageRenderer::drawPage(QPainter &painter, int page) const
{
    // A page outside 1..pageCount draws nothing, so a page count of 0 draws no page here even
    // though drawAllPages still draws one.
    if (page < 1 || page > m_source.pageCount)
        return;
    const Box area = pageBox(m_source, page);
    painter.save();
    painter.setClipRect(area.toQRectF(), Qt::IntersectClip);
    drawArea(painter, m_source, area);
    painter.restore();
}

void PageRenderer::drawAllPages(QPainter &painter) const
{
    const int pages = std::max(m_source.pageCount, 1);
    const Box area{20, 20, 20 + m_source.pageWidth, 20 + pages * m_source.pageHeight};
    painter.save();
    painter.setClipRect(area.toQRectF(), Qt::IntersectClip);
    drawArea(painter, m_source, area);
    painter.restore();
}

QImage renderDocumentImage(const PageSource &source, double zoom)
{
    // Written as !(zoom > 0.0) so a NaN zoom is refused too.
    if (!(zoom > 0.0) || !std::isfinite(zoom) || source.pageWidth <= 0 || source.pageHeight <= 0
        || source.pageCount <= 0)
        return {};
    const double w = std::round(source.pageWidth * zoom);
    const double h = std::round(double(source.pageHeight) * source.pageCount * zoom);
    // A4 (840 × 1188) with one page at zoom 2 gives 1680 × 2376, about 4 million pixels, well
    // under the 2^28 cap.
    if (w < 1 || h < 1 || w > INT32_MAX / 4 || h > INT32_MAX / 4 || w * h > double(kMaxPixels))
        return {};
    QImage image(static_cast<int>(w), static_cast<int>(h), QImage::Format_RGB32);
    // An allocation the system cannot satisfy yields a null image, returned as the empty result.
    if (image.isNull())
        return {};
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Scale first, then translate in document units, so document point (20, 20) maps to pixel (0,
    // 0).
    painter.scale(zoom, zoom);
    painter.translate(-20, -20);
    PageRenderer(source).drawAllPages(painter);
    painter.end();
    return image;
}

} // namespace melonta
