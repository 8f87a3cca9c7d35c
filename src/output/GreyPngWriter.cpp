#include "output/GreyPngWriter.h"

#include <QtEndian>
#include <zlib.h>

#include <array>
#include <cstring>
#include <vector>

namespace melonta {
namespace {

constexpr std::array<uchar, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Compressed bytes are handed out as IDAT chunks of this size.
constexpr size_t kChunkBytes = 256 * 1024;

// A PNG chunk: length, type, data, CRC of type and data.
bool writeChunk(QIODevice &device, const char (&type)[5], const uchar *data, size_t size)
{
    uchar head[8];
    qToBigEndian<quint32>(static_cast<uint32_t>(size), head);
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0L, head + 4, 4);
    if (size > 0)
        crc = crc32(crc, data, static_cast<uInt>(size));
    uchar tail[4];
    qToBigEndian<quint32>(static_cast<uint32_t>(crc), tail);
    return device.write(reinterpret_cast<const char *>(head), 8) == 8
           && (size == 0 || device.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size))
           && device.write(reinterpret_cast<const char *>(tail), 4) == 4;
}

} // namespace

bool writeGreyPng(const QImage &image, QIODevice &device, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (image.format() != QImage::Format_Grayscale8 || image.isNull())
        return fail(QStringLiteral("not a grey image"));

    const int width = image.width();
    const int height = image.height();
    uchar header[13];
    qToBigEndian<quint32>(static_cast<uint32_t>(width), header);
    qToBigEndian<quint32>(static_cast<uint32_t>(height), header + 4);
    header[8] = 8; // bits a sample
    header[9] = 0; // grey
    header[10] = 0; // deflate
    header[11] = 0; // adaptive filtering (every row here uses "none")
    header[12] = 0; // not interlaced
    if (device.write(reinterpret_cast<const char *>(kSignature.data()), kSignature.size()) != qint64(kSignature.size())
        || !writeChunk(device, "IHDR", header, sizeof header))
        return fail(device.errorString());

    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15, 9, Z_RLE) != Z_OK)
        return fail(QStringLiteral("cannot start compressing"));
    std::vector<uchar> out(kChunkBytes);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const auto drain = [&]() {
        const size_t filled = out.size() - stream.avail_out;
        if (filled > 0 && !writeChunk(device, "IDAT", out.data(), filled))
            return false;
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        return true;
    };

    // Each row as stored: its filter type ("none"), then its samples.
    std::vector<uchar> row(static_cast<size_t>(width) + 1, 0);
    bool ok = true;
    for (int y = 0; y < height && ok; ++y) {
        std::memcpy(row.data() + 1, image.constScanLine(y), static_cast<size_t>(width));
        stream.next_in = row.data();
        stream.avail_in = static_cast<uInt>(row.size());
        while (stream.avail_in > 0 && ok) {
            ok = deflate(&stream, Z_NO_FLUSH) == Z_OK;
            if (ok && stream.avail_out == 0)
                ok = drain();
        }
    }
    int status = Z_OK;
    while (ok && status == Z_OK) {
        status = deflate(&stream, Z_FINISH);
        ok = (status == Z_OK || status == Z_STREAM_END) && drain();
    }
    deflateEnd(&stream);
    if (!ok || !writeChunk(device, "IEND", nullptr, 0))
        return fail(device.errorString().isEmpty() ? QStringLiteral("cannot compress the image")
                                                   : device.errorString());
    return true;
}

} // namespace melonta
