// Reads a notation text record from arbitrary bytes, through an archive that
// belongs to a document (score files) and one that does not (undo
// snapshots), at a file version chosen by the first input byte. A record
// that reads without error must write and read back to the same bytes.
// The input is also offered as clipboard cell records.
#include "FuzzSupport.h"

#include "document/Archive.h"
#include "document/FlatCellRecord.h"
#include "document/ScoreText.h"

#include <cstdint>
#include <cstdlib>

using namespace melonta;

namespace {

const int32_t kVersions[]
    = {20080101, 20090501, 20101001, 20101007, 20101016, 20111001, 20120801, 20130101, 20150101, 20160601};

QByteArray writeSnapshot(const ScoreText &text)
{
    ArchiveWriter writer(ArchiveOwner::NoDocument);
    text.writeRecord(writer);
    return writer.takeData();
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
    const int32_t version = kVersions[data[0] % (sizeof(kVersions) / sizeof(kVersions[0]))];
    const auto *body = reinterpret_cast<const char *>(data + 1);
    const auto bodySize = static_cast<qsizetype>(size - 1);

    for (ArchiveOwner owner : {ArchiveOwner::Document, ArchiveOwner::NoDocument}) {
        ScoreText text;
        ArchiveReader reader(body, bodySize, owner);
        try {
            text.readRecord(reader, version);
        } catch (const ArchiveError &) {
            if (text.cellCount() != 1) // a failed read leaves the text as it was
                std::abort();
            continue;
        }
        if (text.cellCount() < 1 || !text.cell(text.cellCount() - 1).isLineEnd())
            std::abort();

        const QByteArray first = writeSnapshot(text);
        ScoreText copy;
        ArchiveReader again(first, ArchiveOwner::NoDocument);
        copy.readRecord(again, 20160601);
        if (!again.atEnd() || writeSnapshot(copy) != first)
            std::abort();

        text.selectAll();
        text.keyDelete(8);
    }

    ScoreText pasted;
    const QByteArray records(body, bodySize);
    try {
        pasted.insertFlatRecords(records, static_cast<int>(bodySize / FlatCellRecord::kSize));
        pasted.relayout();
    } catch (const ArchiveError &) {
        std::abort(); // the count always fits the data
    }
    return 0;
}
