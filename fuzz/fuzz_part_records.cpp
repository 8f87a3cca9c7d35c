// Reads a part list record and a picture store record from arbitrary bytes
// at a file version chosen by the first input byte, through a score-file
// archive or an undo-snapshot archive. A list that reads must write and
// read back to the same bytes; a failed read must leave the list and the
// store unchanged. The same bytes are pasted as clipboard part records and
// every part is anchored to, and follows, a small grid of cells.
#include "FuzzSupport.h"
#include "document/Archive.h"
#include "parts/NoteAnchoring.h"
#include "parts/PartList.h"
#include "parts/PictureStore.h"

#include <cstdint>
#include <cstdlib>

using namespace melonta;

namespace {

const int32_t kVersions[] = {20090501, 20101006, 20101007, 20120601, 20160601};

// A row of cells; moving it shifts every cell so parts follow.
class GridCells final : public AnchorCells {
public:
    explicit GridCells(int shift)
        : m_shift(shift)
    {
    }
    int count() const override { return 64; }
    int32_t key(int i) const override { return i + 1; }
    Box hitRect(int i) const override
    {
        const int x = (i % 16) * 40 + m_shift;
        const int y = (i / 16) * 60 + m_shift;
        return {x, y, x + 40, y + 60};
    }
    Box positionRect(int i) const override { return hitRect(i); }
    int findByKey(int32_t key) const override { return key >= 1 && key <= 64 ? key - 1 : -1; }
    void clearAttachments() override { m_attached = 0; }
    void attach(int, ScorePart *) override { ++m_attached; }

private:
    int m_shift;
    int m_attached = 0;
};

QByteArray listBytes(const PartList &list)
{
    ArchiveWriter w(ArchiveOwner::NoDocument);
    list.writeRecord(w);
    return w.data();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzing::installFuzzTextServices();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const int32_t version = kVersions[data[0] % 5];
    const ArchiveOwner owner = (data[0] & 0x80) ? ArchiveOwner::NoDocument : ArchiveOwner::Document;
    const char *body = reinterpret_cast<const char *>(data + 1);
    const auto length = static_cast<qsizetype>(size - 1);

    PartList list;
    ScorePart existing = ScorePart::create(958);
    list.add(existing);
    PictureStore store;
    store.addBytes("existing");
    const QByteArray before = listBytes(list);

    ArchiveReader reader(body, length, owner);
    bool listRead = false;
    try {
        list.readRecord(reader, version);
        listRead = true;
        store.readRecord(reader);
    } catch (const ArchiveError &) {
        if (!listRead && listBytes(list) != before)
            std::abort(); // a failed read changed the list
        if (store.entries().size() != 1 || store.maxKey() != 1)
            std::abort(); // a failed read changed the store
    }

    if (listRead) {
        if (list.selectedCount() != 0)
            std::abort();
        const QByteArray written = listBytes(list);
        PartList again;
        ArchiveReader back(written, ArchiveOwner::NoDocument);
        again.readRecord(back, 20160601);
        if (!back.atEnd() || listBytes(again) != written)
            std::abort();
    }

    // The same bytes as clipboard records.
    list.addFlat(QByteArray(body, length), static_cast<int>(length / ScorePart::kFlatRecordSize) + 1);
    QByteArray flat;
    list.copySelectedToFlat(flat);
    if (flat.size() % ScorePart::kFlatRecordSize != 0)
        std::abort();

    GridCells before0(0);
    NoteAnchoring::attachToCells(list, before0, false);
    GridCells moved(7);
    NoteAnchoring::followCells(list, moved);
    return 0;
}
