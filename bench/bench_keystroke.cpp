// Keystroke cost in the score view on the 100-page, 62,609-cell score of the
// document benchmarks (with its parts), at zoom 1.4: one typed character
// through key translation, the text edit with its layout, parts following,
// the undo step, and the repaint of the visible area into the view's
// off-screen image. CPU per key is the figure that counts; one frame is
// 16 ms. BM_ResidentAfter25Edits reports the process's resident memory
// after 25 typed notes (run it alone: --benchmark_filter=Resident).
#include "document/ScoreText.h"
#include "document/TextServices.h"
#include "input/InputState.h"
#include "input/KeyTranslationTable.h"
#include "score/CMelontaDoc.h"
#include "score/UndoHistory.h"
#include "view/CMelontaView.h"

#include "BenchSupport.h"
#include "LongScore.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>

namespace {

using namespace melonta;

// A keyboard map whose digits give the digit glyphs of the notation font in
// every mode and whose space bar gives a space.
QByteArray digitKeyboardMap()
{
    QByteArray blob(KeyTranslationTable::kBlobSize, '\0');
    for (int m = 0; m < KeyTranslationTable::kModeCount; ++m)
        for (int key = 32; key < 127; ++key) {
            const int offset = m * KeyTranslationTable::kBlockBytes + (key - 32) * 4;
            blob[offset] = static_cast<char>(key);
        }
    return blob;
}

void registerNotationFonts()
{
    QString dir = qEnvironmentVariable("MELONTA_DATA_DIR");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath();
    for (const char *name : {"Melonta.ttf", "Melonta1.ttf", "Melonta2.ttf"})
        QFontDatabase::addApplicationFont(QDir(dir).filePath(QString::fromLatin1(name)));
}

struct Fixture {
    KeyTranslationTable table;
    InputState input;
    CMelontaDoc document;
    CMelontaView view{&document, nullptr, &input};

    Fixture()
    {
        table.loadKeyboardMap(digitKeyboardMap());
        TextServices::setKeyboardMaps(&table);
        bench::fillLongScore(document, 100);
        ScoreText &text = document.text();
        text.setCaretAndAnchor(text.cellCount() / 2, text.cellCount() / 2);
        view.resize(1280, 900);
        view.show();
        view.initialUpdate();
    }
    ~Fixture() { TextServices::setKeyboardMaps(nullptr); }
};

void BM_TypeAndRepaint(benchmark::State &state)
{
    Fixture f;
    const QRect visible = f.view.viewport()->rect();
    bool type = true;
    for (auto _ : state) {
        // Alternate a note and Backspace so the score keeps its size.
        if (type)
            f.view.editor().typeKey('5');
        else
            f.view.editor().deleteKey(8);
        type = !type;
        f.view.renderToBuffer(visible);
        benchmark::DoNotOptimize(f.view.buffer().constBits());
    }
    state.counters["pages"] = f.document.pageCount();
    state.counters["cells"] = f.document.text().cellCount();
    state.counters["parts"] = f.document.parts().count();
    state.counters["cells_laid_out"] = f.document.text().lastLayoutSpan();
}
BENCHMARK(BM_TypeAndRepaint)->Unit(benchmark::kMillisecond);

// Resident set of the process, in MiB.
double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}

// Not a timing: 25 typed notes fill the undo ring; the counters give the
// resident memory then and what the ring holds.
void BM_ResidentAfter25Edits(benchmark::State &state)
{
    for (auto _ : state) {
        Fixture f;
        const QRect visible = f.view.viewport()->rect();
        for (int i = 0; i < 25; ++i) {
            f.view.editor().typeKey('5');
            f.view.renderToBuffer(visible);
        }
        state.counters["resident_MiB"] = residentMiB();
        state.counters["undo_ring_MiB"] = double(f.document.undoHistory().memoryUsage()) / (1024.0 * 1024.0);
        state.counters["cells"] = f.document.text().cellCount();
    }
}
BENCHMARK(BM_ResidentAfter25Edits)->Unit(benchmark::kMillisecond)->Iterations(1);

// The parts of a keystroke on their own.
void BM_RepaintVisibleArea(benchmark::State &state)
{
    Fixture f;
    const QRect visible = f.view.viewport()->rect();
    for (auto _ : state) {
        f.view.renderToBuffer(visible);
        benchmark::DoNotOptimize(f.view.buffer().constBits());
    }
}
BENCHMARK(BM_RepaintVisibleArea)->Unit(benchmark::kMillisecond);

void BM_TextEditOnly(benchmark::State &state)
{
    Fixture f;
    ScoreText &text = f.document.text();
    const LogFont font = LogFont::notationDefault();
    bool type = true;
    for (auto _ : state) {
        if (type)
            text.typeCode(('5' << 16) | '5', &font, 0);
        else
            text.keyDelete(8);
        type = !type;
    }
}
BENCHMARK(BM_TextEditOnly)->Unit(benchmark::kMillisecond);

void BM_UndoSnapshot(benchmark::State &state)
{
    Fixture f;
    for (auto _ : state)
        f.document.undoHistory().recordStep();
}
BENCHMARK(BM_UndoSnapshot)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const melonta::bench::BaselineServices services;
    registerNotationFonts();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
