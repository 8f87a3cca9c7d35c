#pragma once
// The picture files embedded in a score, each under a key that picture parts
// hold. Identical files are stored once; saving writes only the pictures
// some part still uses.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

namespace melonta {

class ArchiveReader;
class ArchiveWriter;
class PartList;

class PictureStore {
public:
    struct Entry {
        int32_t key = 0;
        QByteArray bytes;
    };

    PictureStore() = default;
    PictureStore(const PictureStore &) = delete;
    PictureStore &operator=(const PictureStore &) = delete;

    // Reads the whole file. An entry with identical bytes gives its key;
    // otherwise the bytes are stored under a new key. 0 when the file cannot
    // be read.
    int32_t addFile(const QString &path);
    // The same for bytes already in memory.
    int32_t addBytes(const QByteArray &bytes);

    // What the picture chooser gets: the key, or 0 and a message naming
    // the file when it cannot be read or is not an image the decoder
    // knows. A refused file adds nothing.
    struct FileOutcome {
        int32_t key = 0;
        QString message;
    };
    FileOutcome addPictureFile(const QString &path);

    // Longest side of the image kept for drawing. Pictures are stored as
    // given; drawing stretches this copy, so a huge photograph is decoded
    // once and never again at full size.
    static constexpr int kMaxDrawingSide = 2048;
    // The picture of the key ready for drawing (sRGB, at most
    // kMaxDrawingSide on its longer side); null when the key has no entry
    // or its bytes are not an image. Decoded once and kept until the
    // entries are replaced.
    QImage drawingImage(int32_t key) const;
    // Decodes bytes for drawing as above; null when they are not an image.
    static QImage decodeForDrawing(const QByteArray &bytes);

    // The bytes of the first entry with the key; nullptr when there is none.
    const QByteArray *bytes(int32_t key) const;
    bool contains(int32_t key) const { return bytes(key) != nullptr; }

    int32_t maxKey() const { return m_maxKey; }
    const std::vector<Entry> &entries() const { return m_entries; }
    void clear();

    // The store record, present only in an archive that belongs to a
    // document (score files); other archives (undo snapshots) skip it and
    // these do nothing. Writing keeps only entries some picture part uses.
    // A failed read leaves the store unchanged.
    void readRecord(ArchiveReader &archive);
    void writeRecord(ArchiveWriter &archive, const PartList &parts) const;

private:
    void forgetImages();

    int32_t m_maxKey = 0;
    std::vector<Entry> m_entries;
    // Drawing copies by key (a null image: the bytes are not an image).
    // Drawing may happen wherever a page is painted, so the cache is locked.
    mutable std::mutex m_imagesLock;
    mutable std::map<int32_t, QImage> m_images;
};

} // namespace melonta
