// Opens arbitrary bytes as a score. The first byte chooses the path: even,
// the rest is a whole file (length + LZARI stream, then the document
// record); odd, the rest is an already decompressed record, which reaches
// the record readers far more often than random streams do. A document that
// opens must save and reopen to the same record; one that does not must be
// left exactly as it was. The record is also read as an undo snapshot.
//
// MELONTA_FUZZ_SEEDS=DIR writes a few seed inputs into DIR and exits.
#include "FuzzSupport.h"

#include "document/ScoreText.h"
#include "parts/PartList.h"
#include "parts/PictureStore.h"
#include "parts/ScorePart.h"
#include "score/CMelontaDoc.h"
#include "score/Lzari.h"
#include "score/ScoreFile.h"

#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdlib>

using namespace melonta;

namespace {

void writeSeeds(const QString &dir)
{
    QDir().mkpath(dir);
    CMelontaDoc doc;
    for (uint32_t code : {0x01024E01u, 0x4E02u, 0x41u, 13u, 10u, 0x9001u, 0x7Au})
        doc.text().typeCode(code, nullptr, code);
    const int32_t key = doc.pictures().addBytes(QByteArray("picture bytes"));
    for (int32_t kind : {179, 958, 959, 0x9001}) {
        ScorePart part = ScorePart::create(kind);
        if (part.isPicture())
            part.setPictureKey(key);
        doc.parts().add(part);
    }
    const QByteArray record = doc.recordBytes(ArchiveOwner::Document);
    const auto write = [&](const char *name, char mode, const QByteArray &body) {
        QFile f(QDir(dir).filePath(QString::fromLatin1(name)));
        if (f.open(QIODevice::WriteOnly))
            f.write(QByteArray(1, mode) + body);
    };
    write("file-current", 0, Lzari::pack(record));
    write("record-current", 1, record);
    write("file-empty", 0, QByteArray(4, '\0'));
    CMelontaDoc blank;
    write("record-blank", 1, blank.recordBytes(ArchiveOwner::Document));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzzing::installFuzzTextServices();
    const QByteArray seeds = qgetenv("MELONTA_FUZZ_SEEDS");
    if (!seeds.isEmpty()) {
        writeSeeds(QString::fromLocal8Bit(seeds));
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray body(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));

    QByteArray record;
    if (data[0] % 2 == 0) {
        if (!ScoreFile::decode(body, QStringLiteral("fuzz.mlo"), &record))
            return 0;
    } else {
        record = body;
    }

    CMelontaDoc doc;
    const QByteArray before = doc.recordBytes(ArchiveOwner::NoDocument);
    if (!doc.loadRecord(record)) {
        if (doc.recordBytes(ArchiveOwner::NoDocument) != before)
            std::abort(); // a refused record must leave the document as it was
    } else if (!record.isEmpty()) {
        // What opened saves and reopens to the same record. (A stored
        // length of 0 opens as a new document, whose first cell has never
        // been numbered by a read; reopening its save numbers it.)
        const QByteArray saved = doc.recordBytes(ArchiveOwner::Document);
        CMelontaDoc again;
        if (!again.loadRecord(saved) || again.recordBytes(ArchiveOwner::Document) != saved)
            std::abort();
    }

    // The same bytes as an undo snapshot.
    CMelontaDoc snapshot;
    const QByteArray unchanged = snapshot.recordBytes(ArchiveOwner::NoDocument);
    try {
        snapshot.readRecord(record, ArchiveOwner::NoDocument);
    } catch (const ArchiveError &) {
        if (snapshot.recordBytes(ArchiveOwner::NoDocument) != unchanged)
            std::abort();
    }
    return 0;
}
