// Keystroke latency in the score view on a 100-page score at zoom 1.4: one
// typed character through key translation, the text edit with its full
// relayout, parts following, the undo snapshot, and the repaint of the
// visible area into the view's off-screen image. One frame is 16 ms.
#include "document/ScoreText.h"
#include "document/TextServices.h"
#include "input/InputState.h"
#include "input/KeyTranslationTable.h"
#include "score/CMelontaDoc.h"
#include "score/UndoHistory.h"
#include "view/CMelontaView.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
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

// About 100 pages of rows of eight notes with spaces, laid out once.
void fillScore(CMelontaDoc &document, int pages)
{
    ScoreText &text = document.text();
    const LogFont font = LogFont::notationDefault();
    int rows = 0;
    while (text.pageCount() < pages) {
        for (int r = 0; r < 50; ++r, ++rows) {
            for (int n = 0; n < 8; ++n) {
                const uint32_t key = static_cast<uint32_t>('1' + (n + rows) % 7);
                text.insertCode((key << 16) | key, &font, 0);
                text.insertCode((32u << 16) | 32u, &font, 0);
            }
            text.insertCode(13, &font, 0);
        }
        text.relayout();
    }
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
        fillScore(document, 100);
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
}
BENCHMARK(BM_TypeAndRepaint)->Unit(benchmark::kMillisecond);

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
