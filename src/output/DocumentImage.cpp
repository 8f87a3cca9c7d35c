#include "output/DocumentImage.h"

#include "output/PageGeometry.h"
#include "output/PagePainter.h"

#include <QPainter>
#include <cmath>

namespace melonta {

namespace {

// Whole pixels of a length at a zoom. The tiny allowance keeps products such
// as 840 × 1.7, which binary fractions put just under 1428, from losing a
// pixel to truncation.
double truncatedPixels(double units, double zoom) { return std::floor(units * zoom + 1e-7); }

} // namespace

QSize documentImageSize(const PageSource &source, double zoom)
{
    if (!(zoom > 0.0) || !std::isfinite(zoom) || source.pageWidth <= 0 || source.pageHeight <= 0
        || source.pageCount <= 0)
        return {};
    const double w = truncatedPixels(source.pageWidth, zoom);
    const double h = truncatedPixels(double(source.pageHeight) * source.pageCount, zoom);
    if (w < 1 || h < 1 || w > kMaxImageSide || h > kMaxImageSide || w * h > double(kMaxImagePixels))
        return {};
    return QSize(static_cast<int>(w), static_cast<int>(h));
}

QImage imageOfRegion(const PageSource &source, const Box &region, double zoom)
{
    if (region.isEmpty())
        return {};
    // The region's size goes through the same limits as the all-pages image.
    PageSource frame = source;
    frame.pageWidth = region.width();
    frame.pageHeight = region.height();
    frame.pageCount = 1;
    const QSize size = documentImageSize(frame, zoom);
    if (size.isEmpty())
        return {};
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.scale(zoom, zoom);
    painter.translate(-region.left, -region.top);
    PagePaintOptions options;
    options.device = DeviceKind::Export;
    options.clip = &region;
    PagePainter(source).paintAll(painter, options);
    painter.end();
    return image;
}

QImage renderDocumentImage(const PageSource &source, double zoom)
{
    if (source.pageCount <= 0)
        return {};
    return imageOfRegion(source, PageGeometry::pagesBox(source.pageWidth, source.pageHeight, 1, source.pageCount),
                         zoom);
}

} // namespace melonta
