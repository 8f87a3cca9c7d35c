#include "output/ImageExport.h"

#include "output/DocumentImage.h"
#include "output/GifWriter.h"
#include "output/GreyPngWriter.h"
#include "output/PagePainter.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

namespace melonta::ImageExport {

namespace {

// libjpeg's largest side.
constexpr int kJpegMaxSide = 65500;
constexpr int kGifMaxSide = 65535;
// Qt's PNG quality 50 is zlib level 4.
constexpr int kPngQuality = 50;

QString cannotWrite(const QString &path, const QString &why)
{
    return QStringLiteral("cannot write \"%1\": %2").arg(path, why);
}

// The image with one byte a pixel when every pixel is a shade of grey, as
// most scores are; a null image otherwise. The grey level is copied as it
// is (Qt's own conversion would weigh and colour-correct every pixel).
QImage greyCopy(const QImage &image)
{
    if (image.format() != QImage::Format_RGB32)
        return {};
    QImage grey(image.size(), QImage::Format_Grayscale8);
    if (grey.isNull())
        return {};
    const int width = image.width();
    const int height = image.height();
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        uchar *out = grey.scanLine(y);
        // A pixel is grey when red equals green and green equals blue, that
        // is when its red-green half equals its green-blue half; the line's
        // differences are gathered and checked once, after the loop.
        QRgb differs = 0;
        for (int x = 0; x < width; ++x) {
            const QRgb p = line[x];
            differs |= ((p >> 8) ^ p) & 0xFFFFu;
            out[x] = uchar(p);
        }
        if (differs != 0)
            return {};
    }
    return grey;
}

} // namespace

QString dialogFilter()
{
    return QStringLiteral("jpeg (*.jpeg);;png (*.png);;gif (*.gif);;tiff (*.tiff);;bmp (*.bmp);;所有文件 (*)");
}

QString proposedName(const QString &title)
{
    const qsizetype dot = title.indexOf(QLatin1Char('.'));
    return dot > 0 ? title.left(dot) : title;
}

const QStringList &extensions()
{
    static const QStringList list
        = {QStringLiteral("png"),  QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("bmp"),
           QStringLiteral("tiff"), QStringLiteral("tif"), QStringLiteral("gif")};
    return list;
}

QByteArray formatForPath(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "jpeg";
    if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff"))
        return "tiff";
    if (suffix == QLatin1String("png") || suffix == QLatin1String("bmp") || suffix == QLatin1String("gif"))
        return suffix.toLatin1();
    return {};
}

int maxSideFor(const QByteArray &format)
{
    if (format == "jpeg")
        return kJpegMaxSide;
    if (format == "gif")
        return kGifMaxSide;
    return 0;
}

bool writeImage(const QImage &image, const QString &path, const QByteArray &format, QString *error)
{
    if (format != "gif" && !QImageWriter::supportedImageFormats().contains(format)) {
        *error = cannotWrite(path, QStringLiteral("this system has no %1 encoder").arg(QString::fromLatin1(format)));
        return false;
    }
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = cannotWrite(path, file.errorString());
        return false;
    }
    if (format == "gif") {
        QString why;
        if (!writeGif(image, file, &why)) {
            file.cancelWriting();
            *error = cannotWrite(path, why);
            return false;
        }
    } else if (const QImage grey = format == "png" ? greyCopy(image) : QImage(); !grey.isNull()) {
        // PNG of a black-and-white score: one byte a pixel, encoded by the
        // grey writer, several times faster than the general one.
        QString why;
        if (!writeGreyPng(grey, file, &why)) {
            file.cancelWriting();
            *error = cannotWrite(path, why);
            return false;
        }
    } else {
        QImageWriter writer(&file, format);
        // A middle zlib level for coloured PNG: faster than the default, for
        // files a few percent larger.
        if (format == "png")
            writer.setQuality(kPngQuality);
        if (!writer.write(image)) {
            file.cancelWriting();
            *error = cannotWrite(path, writer.errorString());
            return false;
        }
    }
    if (!file.commit()) {
        *error = cannotWrite(path, file.errorString());
        return false;
    }
    return true;
}

bool exportDocument(const PageSource &source, double zoom, const QString &path, QString *error)
{
    const QByteArray format = formatForPath(path);
    if (format.isEmpty()) {
        *error = cannotWrite(
            path,
            QStringLiteral("the extension names no image format (.%1)").arg(extensions().join(QLatin1String(", ."))));
        return false;
    }
    const QSize size = documentImageSize(source, zoom);
    const int maxSide = maxSideFor(format);
    if (size.isEmpty() || (maxSide > 0 && (size.width() > maxSide || size.height() > maxSide))) {
        *error
            = QStringLiteral("the image of %1 page(s) at zoom %2 would be too large (at most %3 megapixels%4); "
                             "choose a smaller zoom")
                  .arg(source.pageCount)
                  .arg(zoom)
                  .arg(kMaxImagePixels / 1000000)
                  .arg(maxSide > 0 ? QStringLiteral(" and %1 pixels a side in this format").arg(maxSide) : QString());
        return false;
    }
    const QImage image = renderDocumentImage(source, zoom);
    if (image.isNull()) {
        *error
            = QStringLiteral("not enough memory for an image of %1 x %2 pixels").arg(size.width()).arg(size.height());
        return false;
    }
    return writeImage(image, path, format, error);
}

} // namespace melonta::ImageExport
