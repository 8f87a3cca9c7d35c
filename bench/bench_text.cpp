// Relayout cost of a long score: a 50,000-cell text (about 100 A4 pages of
// notes, with distributed paragraphs, note connectors and rows aligned with
// the row above) laid out whole, and one typed character (insert plus
// relayout, which starts at the character's paragraph) in its middle.
#include "BenchSupport.h"

#include "document/ScoreText.h"
#include "document/TextServices.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

namespace {

using namespace melonta;

using bench::FixedMeasurer;

// Notes 0x9000 + n: an eighth for even n, a sixteenth for odd n.
class NoteGlyphs final : public GlyphLookup {
public:
    bool isAttached(uint32_t) const override { return false; }
    QString noteDescriptor(uint16_t code) const override
    {
        if ((code & 0xFF00) != 0x9000)
            return {};
        return (code & 1) ? m_sixteenth : m_eighth;
    }

private:
    QString m_eighth = QStringLiteral("101");
    QString m_sixteenth = QStringLiteral("202");
};

class ConnectorMaps final : public KeyboardMapLookup {
public:
    uint32_t entry(int mode, int key) const override { return key == 95 ? 0x8F10u + static_cast<uint32_t>(mode) : 0; }
};

struct Services {
    FixedMeasurer measurer;
    NoteGlyphs glyphs;
    ConnectorMaps maps;
    Services()
    {
        TextServices::setMeasurer(&measurer);
        TextServices::setGlyphs(&glyphs);
        TextServices::setKeyboardMaps(&maps);
    }
};

// Rows of 30 notes (36 fit in a row), every fourth paragraph distributed,
// every tenth row aligned with the row above.
void fillScore(ScoreText &text, int cells)
{
    text.setTextRectangle(Box{100, 100, 780, 1128});
    text.setMargins(Box{80, 80, 80, 80});
    for (int i = 0; i + 1 < cells; ++i) {
        const int column = i % 31;
        const int row = i / 31;
        if (column == 30) {
            text.insertCode(row % 4 == 0 ? GlyphCode::DistributedLineEnd : GlyphCode::LineEnd, nullptr, 0);
        } else {
            text.insertCode(0x9000u + static_cast<uint32_t>(i % 7), nullptr, 0);
            if (row % 10 == 9)
                text.cell(text.caret() - 1).columnSpacingPreset = 1;
        }
    }
    text.relayout();
}

void relayoutWholeText(benchmark::State &state)
{
    Services services;
    ScoreText text;
    fillScore(text, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        text.relayoutWhole();
        benchmark::DoNotOptimize(text.pageCount());
    }
    state.counters["cells"] = text.cellCount();
    state.counters["pages"] = text.pageCount();
}
BENCHMARK(relayoutWholeText)->Arg(50000)->Unit(benchmark::kMillisecond);

void typeOneCharacter(benchmark::State &state)
{
    Services services;
    ScoreText text;
    fillScore(text, static_cast<int>(state.range(0)));
    const int middle = text.cellCount() / 2;
    for (auto _ : state) {
        text.setCaretAndAnchor(middle, middle);
        benchmark::DoNotOptimize(text.typeCode(0x9003, nullptr, 0));
        state.PauseTiming();
        text.keyDelete(8); // back to the same text for the next round
        state.ResumeTiming();
    }
    state.counters["cells"] = text.cellCount();
    text.setCaretAndAnchor(middle, middle);
    text.typeCode(0x9003, nullptr, 0);
    state.counters["cells_laid_out"] = text.lastLayoutSpan();
}
BENCHMARK(typeOneCharacter)->Arg(50000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return melonta::bench::runBenchmarks(argc, argv); }
