#include "parts/PictureStore.h"

#include "document/Archive.h"
#include "parts/PartList.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace melonta {

int32_t PictureStore::addFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return 0;
    return addBytes(bytes);
}

int32_t PictureStore::addBytes(const QByteArray &bytes)
{
    for (const Entry &e : m_entries)
        if (e.bytes.size() == bytes.size() && e.bytes == bytes)
            return e.key;
    ++m_maxKey;
    m_entries.push_back({m_maxKey, bytes});
    return m_maxKey;
}

PictureStore::FileOutcome PictureStore::addPictureFile(const QString &path)
{
    const QString name = QFileInfo(path).fileName().isEmpty() ? path : QFileInfo(path).fileName();
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (!file.isOpen() || file.error() != QFileDevice::NoError)
        return {0, QStringLiteral("无法读取图片文件“%1”。").arg(name)};
    QImage image = decodeForDrawing(bytes);
    if (image.isNull())
        return {0, QStringLiteral("“%1”不是可以识别的图片文件，未导入。").arg(name)};
    const int32_t key = addBytes(bytes);
    const std::lock_guard<std::mutex> lock(m_imagesLock);
    m_images.emplace(key, std::move(image));
    return {key, QString()};
}

QImage PictureStore::decodeForDrawing(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize full = reader.size();
    // The decoder scales while it reads, which also keeps a huge picture
    // inside the image allocation limit.
    if (full.isValid() && (full.width() > kMaxDrawingSide || full.height() > kMaxDrawingSide))
        reader.setScaledSize(full.scaled(kMaxDrawingSide, kMaxDrawingSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return image;
    if (image.colorSpace().isValid() && image.colorSpace() != QColorSpace::SRgb)
        image.convertToColorSpace(QColorSpace::SRgb);
    return image;
}

QImage PictureStore::drawingImage(int32_t key) const
{
    {
        const std::lock_guard<std::mutex> lock(m_imagesLock);
        const auto it = m_images.find(key);
        if (it != m_images.end())
            return it->second;
    }
    const QByteArray *stored = bytes(key);
    if (!stored)
        return QImage();
    QImage image = decodeForDrawing(*stored);
    const std::lock_guard<std::mutex> lock(m_imagesLock);
    m_images.emplace(key, image);
    return image;
}

void PictureStore::forgetImages()
{
    const std::lock_guard<std::mutex> lock(m_imagesLock);
    m_images.clear();
}

const QByteArray *PictureStore::bytes(int32_t key) const
{
    for (const Entry &e : m_entries)
        if (e.key == key)
            return &e.bytes;
    return nullptr;
}

void PictureStore::clear()
{
    m_entries.clear();
    m_maxKey = 0;
    forgetImages();
}

void PictureStore::readRecord(ArchiveReader &archive)
{
    if (!archive.belongsToDocument())
        return;
    const uint32_t n = archive.readUInt32();
    // Each entry takes at least its key and length.
    if (n > static_cast<uint64_t>(archive.remaining() / 8))
        archive.require(static_cast<qsizetype>(n) * 8);
    std::vector<Entry> entries;
    entries.reserve(n);
    // Keys only ever grow, so a key some part still holds is never reused.
    int32_t maxKey = m_maxKey;
    for (uint32_t i = 0; i < n; ++i) {
        Entry e;
        e.key = archive.readInt32();
        const int32_t length = archive.readInt32();
        if (length > 0) {
            archive.require(length);
            e.bytes.resize(length);
            archive.readBytes(e.bytes.data(), length);
        }
        maxKey = std::max(maxKey, e.key);
        entries.push_back(std::move(e));
    }
    m_entries = std::move(entries);
    m_maxKey = maxKey;
    forgetImages(); // a key read may now hold other bytes
}

void PictureStore::writeRecord(ArchiveWriter &archive, const PartList &parts) const
{
    if (!archive.belongsToDocument())
        return;
    std::vector<const Entry *> used;
    for (const Entry &e : m_entries)
        if (parts.findPicturePart(e.key))
            used.push_back(&e);
    archive.writeUInt32(static_cast<uint32_t>(used.size()));
    for (const Entry *e : used) {
        archive.writeInt32(e->key);
        archive.writeInt32(static_cast<int32_t>(e->bytes.size()));
        archive.writeBytes(e->bytes.constData(), e->bytes.size());
    }
}

} // namespace melonta
