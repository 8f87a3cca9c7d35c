#pragma once
// The picture files embedded in a score, each under a key that picture parts
// hold. Identical files are stored once; saving writes only the pictures
// some part still uses.

#include <QByteArray>
#include <QString>
#include <cstdint>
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
    int32_t m_maxKey = 0;
    std::vector<Entry> m_entries;
};

} // namespace melonta
