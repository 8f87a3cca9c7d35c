// How long saving a 100-page score (about 62,600 cells, an 8.9 MB record)
// keeps the user-interface thread busy: the plain save compresses and
// writes on the calling thread; the background save (what the editor's
// Save command runs) only takes the record there and hands the rest to a
// worker. The worker's own time is waited for outside the measurement.
#include "score/CMelontaDoc.h"
#include "score/ScoreSaver.h"

#include "BenchSupport.h"
#include "LongScore.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace {

using namespace melonta;

struct Score {
    CMelontaDoc doc;
    QTemporaryDir dir;
    Score() { bench::fillLongScore(doc, 100); }
};

Score &score()
{
    static Score s;
    return s;
}

void addCounters(benchmark::State &state)
{
    state.counters["cells"] = score().doc.text().cellCount();
    state.counters["record_bytes"] = static_cast<double>(score().doc.recordBytes(ArchiveOwner::Document).size());
}

// The whole save on the calling thread (the editor's Save before saving
// moved to a worker; the command line still saves this way).
void BM_SaveBlocksUiThread_Plain(benchmark::State &state)
{
    Score &s = score();
    const QString out = s.dir.filePath(QStringLiteral("plain.mlo"));
    for (auto _ : state) {
        s.doc.setModified(true);
        if (!s.doc.saveDocument(out))
            state.SkipWithError("save failed");
    }
    addCounters(state);
}
BENCHMARK(BM_SaveBlocksUiThread_Plain)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The editor's Save: the time until the call returns to the event loop.
void BM_SaveBlocksUiThread_Background(benchmark::State &state)
{
    Score &s = score();
    const QString out = s.dir.filePath(QStringLiteral("background.mlo"));
    ScoreSaver saver(s.doc);
    bool ok = true;
    QObject::connect(&saver, &ScoreSaver::saved,
                     [&ok](const QString &, bool, const FileResult &r) { ok = ok && r.ok; });
    for (auto _ : state) {
        s.doc.setModified(true);
        saver.save(out);
        state.PauseTiming();
        saver.waitForDone();
        state.ResumeTiming();
    }
    if (!ok)
        state.SkipWithError("save failed");
    addCounters(state);
}
BENCHMARK(BM_SaveBlocksUiThread_Background)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return melonta::bench::runBenchmarks(argc, argv, melonta::bench::NotationFonts::Register);
}
