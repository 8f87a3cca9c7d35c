#include "output/ScoreCopy.h"

#include "output/DocumentImage.h"
#include "output/PagePainter.h"
#include "output/PagedOutput.h"

#include <QBuffer>
#include <QImageWriter>
#include <QMimeData>

namespace melonta::ScoreCopy {

namespace {

// Raster copies at one pixel per document unit (about 100 dots per inch).
constexpr double kPngZoom = 1.0;

} // namespace

std::unique_ptr<QMimeData> mimeData(const PageSource &source, const Box &region)
{
    const QByteArray svg = svgOfRegion(source, region, QStringLiteral("Melonta"));
    if (svg.isEmpty())
        return nullptr;
    auto data = std::make_unique<QMimeData>();
    data->setData(QString::fromLatin1(kSvgMimeType), svg);
    const QImage image = imageOfRegion(source, region, kPngZoom);
    if (!image.isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (QImageWriter(&buffer, "png").write(image))
            data->setData(QString::fromLatin1(kPngMimeType), png);
    }
    return data;
}

} // namespace melonta::ScoreCopy
