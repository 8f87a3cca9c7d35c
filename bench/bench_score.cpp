// Costs of the score document on a 100-page score (about 50,000 notes in
// rows of 30, some text, 200 parts and a picture): opening and saving the
// file, LZARI throughput on its record, one undo step (the snapshot every
// edit takes), and the memory a full undo ring of such snapshots holds.
// Cells are measured with the real notation fonts when they sit beside the
// program, as in the editor.
#include "document/ScoreText.h"
#include "parts/PartList.h"
#include "parts/PictureStore.h"
#include "parts/ScorePart.h"
#include "score/CMelontaDoc.h"
#include "score/Lzari.h"
#include "score/UndoHistory.h"

#include "BenchSupport.h"
#include "LongScore.h"

#include <benchmark/benchmark.h>

#include <memory>

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace {

using namespace melonta;

struct Score {
    CMelontaDoc doc;
    QTemporaryDir dir;
    QString path;
    QByteArray record;
    Score()
    {
        bench::fillLongScore(doc, 100);
        path = dir.filePath(QStringLiteral("score.mlo"));
        doc.saveDocument(path);
        record = doc.recordBytes(ArchiveOwner::Document);
    }
};

Score &score()
{
    static Score s;
    return s;
}

void addScoreCounters(benchmark::State &state)
{
    state.counters["cells"] = score().doc.text().cellCount();
    state.counters["pages"] = score().doc.text().pageCount();
}

// Opening: reading, decoding and laying out the file into a new document.
// Closing the document again (freeing its 62,609 cells, about a sixth of
// the loop) is what closing a window costs, so it is timed on its own.
void openScore(benchmark::State &state, bool timeClosing)
{
    Score &s = score();
    for (auto _ : state) {
        auto doc = std::make_unique<CMelontaDoc>();
        if (!doc->openDocument(s.path))
            state.SkipWithError("open failed");
        benchmark::DoNotOptimize(doc->text().cellCount());
        if (!timeClosing)
            state.PauseTiming();
        doc.reset();
        if (!timeClosing)
            state.ResumeTiming();
    }
    addScoreCounters(state);
    state.counters["file_bytes"] = static_cast<double>(QFileInfo(s.path).size());
}

void BM_OpenScore100Pages(benchmark::State &state) { openScore(state, false); }
BENCHMARK(BM_OpenScore100Pages)->Unit(benchmark::kMillisecond);

void BM_OpenAndCloseScore100Pages(benchmark::State &state) { openScore(state, true); }
BENCHMARK(BM_OpenAndCloseScore100Pages)->Unit(benchmark::kMillisecond);

void BM_SaveScore100Pages(benchmark::State &state)
{
    Score &s = score();
    const QString out = s.dir.filePath(QStringLiteral("saved.mlo"));
    for (auto _ : state) {
        if (!s.doc.saveDocument(out))
            state.SkipWithError("save failed");
    }
    addScoreCounters(state);
}
BENCHMARK(BM_SaveScore100Pages)->Unit(benchmark::kMillisecond);

void BM_LzariCompress(benchmark::State &state)
{
    const QByteArray &record = score().record;
    for (auto _ : state)
        benchmark::DoNotOptimize(Lzari::compress(record));
    state.SetBytesProcessed(state.iterations() * record.size());
    state.counters["record_bytes"] = static_cast<double>(record.size());
    state.counters["ratio"] = double(record.size()) / double(Lzari::compress(record).size());
}
BENCHMARK(BM_LzariCompress)->Unit(benchmark::kMillisecond);

void BM_LzariDecompress(benchmark::State &state)
{
    const QByteArray &record = score().record;
    const QByteArray packed = Lzari::pack(record);
    for (auto _ : state)
        benchmark::DoNotOptimize(Lzari::unpack(packed));
    // Throughput in decompressed bytes.
    state.SetBytesProcessed(state.iterations() * record.size());
}
BENCHMARK(BM_LzariDecompress)->Unit(benchmark::kMillisecond);

void BM_RecordStep100Pages(benchmark::State &state)
{
    CMelontaDoc &doc = score().doc;
    UndoHistory history(doc);
    history.initialSnapshot();
    for (auto _ : state)
        history.recordStep();
    state.counters["snapshot_bytes"] = static_cast<double>(doc.recordBytes(ArchiveOwner::NoDocument).size());
    state.counters["estimate_bytes"] = static_cast<double>(UndoHistory::estimatedSize(doc));
}
BENCHMARK(BM_RecordStep100Pages)->Unit(benchmark::kMillisecond);

// The record alone, written into a fresh buffer: the part of a step that
// does not depend on how slots are kept.
void BM_WriteSnapshotRecord100Pages(benchmark::State &state)
{
    const CMelontaDoc &doc = score().doc;
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.recordBytes(ArchiveOwner::NoDocument));
}
BENCHMARK(BM_WriteSnapshotRecord100Pages)->Unit(benchmark::kMillisecond);

void BM_UndoRedo100Pages(benchmark::State &state)
{
    CMelontaDoc doc;
    if (!doc.openDocument(score().path))
        state.SkipWithError("open failed");
    UndoHistory &history = doc.undoHistory();
    history.initialSnapshot();
    doc.text().typeCode(0x9001, nullptr, 0);
    history.recordStep();
    for (auto _ : state) {
        history.undo();
        history.redo();
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_UndoRedo100Pages)->Unit(benchmark::kMillisecond);

// Not a timing: fills all 25 slots and reports the bytes they hold.
void BM_UndoRingMemory100Pages(benchmark::State &state)
{
    CMelontaDoc &doc = score().doc;
    qsizetype bytes = 0;
    for (auto _ : state) {
        UndoHistory history(doc);
        history.initialSnapshot();
        for (int i = 0; i < 30; ++i)
            history.recordStep();
        bytes = history.memoryUsage();
    }
    state.counters["ring_bytes"] = static_cast<double>(bytes);
    state.counters["ring_MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_UndoRingMemory100Pages)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    return melonta::bench::runBenchmarks(argc, argv, melonta::bench::NotationFonts::Register);
}
