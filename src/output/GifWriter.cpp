#include "output/GifWriter.h"

#include <gif_lib.h>
#include <vector>

namespace melonta {

namespace {

int writeToDevice(GifFileType *gif, const GifByteType *data, int length)
{
    auto *device = static_cast<QIODevice *>(gif->UserData);
    return int(device->write(reinterpret_cast<const char *>(data), length));
}

QString gifError(int code)
{
    const char *text = GifErrorString(code);
    return QStringLiteral("GIF encoder: %1").arg(QString::fromLatin1(text ? text : "unknown error"));
}

} // namespace

bool writeGif(const QImage &image, QIODevice &device, QString *error)
{
    if (image.isNull() || image.width() > 0xFFFF || image.height() > 0xFFFF) {
        *error = QStringLiteral("a GIF image holds at most 65535 by 65535 pixels");
        return false;
    }
    // Scores are mostly black on white with antialiased edges: Qt keeps the
    // exact colours when there are at most 256 and otherwise reduces them.
    const QImage indexed = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    if (indexed.isNull()) {
        *error = QStringLiteral("not enough memory to reduce the image to 256 colours");
        return false;
    }
    const QList<QRgb> table = indexed.colorTable();
    int mapSize = 2;
    while (mapSize < table.size())
        mapSize *= 2;

    int code = 0;
    GifFileType *gif = EGifOpen(&device, writeToDevice, &code);
    if (!gif) {
        *error = gifError(code);
        return false;
    }
    ColorMapObject *map = GifMakeMapObject(mapSize, nullptr);
    if (!map) {
        EGifCloseFile(gif, &code);
        *error = QStringLiteral("not enough memory for the GIF palette");
        return false;
    }
    for (int i = 0; i < mapSize; ++i) {
        const QRgb rgb = i < table.size() ? table[i] : qRgb(0, 0, 0);
        map->Colors[i] = GifColorType{GifByteType(qRed(rgb)), GifByteType(qGreen(rgb)), GifByteType(qBlue(rgb))};
    }
    bool ok = EGifPutScreenDesc(gif, indexed.width(), indexed.height(), 8, 0, map) == GIF_OK
              && EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < indexed.height(); ++y) {
        auto *line = const_cast<GifPixelType *>(indexed.constScanLine(y));
        ok = EGifPutLine(gif, line, indexed.width()) == GIF_OK;
    }
    const int failure = ok ? 0 : gif->Error;
    GifFreeMapObject(map);
    if (EGifCloseFile(gif, &code) != GIF_OK && ok) {
        ok = false;
        *error = gifError(code);
        return false;
    }
    if (!ok)
        *error = gifError(failure);
    return ok;
}

} // namespace melonta
