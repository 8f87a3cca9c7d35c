// Costs of page parts on a long score: parts following their notes after an
// edit, re-attaching every part, repainting one page full of parts, and the
// picture store's de-duplication when a picture is added.
#include "BenchSupport.h"

#include "document/ScoreText.h"
#include "document/TextServices.h"
#include "parts/NoteAnchoring.h"
#include "parts/PartKinds.h"
#include "parts/PartList.h"
#include "parts/PartRenderer.h"
#include "parts/PictureStore.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace {

using namespace melonta;

using bench::FixedMeasurer;

// A text of `cells` note cells (about 100 pages for 50,000) and one part
// for every 50 cells, anchored over a note (half of them spanning two).
struct LongScore {
    explicit LongScore(int cells)
    {
        TextServices::setMeasurer(&measurer);
        QString notes;
        for (int i = 0; i < cells; ++i)
            notes.append(QChar(0x31 + i % 7));
        text.insertPlainText(notes);
        for (int i = 1; i + 2 < text.cellCount(); i += 50) {
            const Box a = text.cell(i).box;
            const Box b = text.cell(i + 2).box;
            ScorePart p = ScorePart::create(i % 100 == 1 ? 955 : 958);
            p.anchorMode = i % 100 == 1 ? 9 : 6;
            p.rect = {a.left + 1, a.top - 40, i % 100 == 1 ? b.left + 2 : a.right - 1, a.top + 1};
            parts.add(p);
        }
        parts.clearSelection();
        NoteAnchoring::attachToCells(parts, text, false);
    }
    ~LongScore() { TextServices::setMeasurer(nullptr); }

    FixedMeasurer measurer;
    ScoreText text;
    PartList parts;
};

void followAfterEdit(benchmark::State &state)
{
    LongScore score(static_cast<int>(state.range(0)));
    for (auto _ : state)
        NoteAnchoring::followCells(score.parts, score.text);
    state.counters["parts"] = score.parts.count();
}
BENCHMARK(followAfterEdit)->Arg(50000)->Unit(benchmark::kMillisecond);

void attachAllParts(benchmark::State &state)
{
    LongScore score(static_cast<int>(state.range(0)));
    for (auto _ : state)
        NoteAnchoring::attachToCells(score.parts, score.text, false);
    state.counters["parts"] = score.parts.count();
}
BENCHMARK(attachAllParts)->Arg(50000)->Unit(benchmark::kMillisecond);

// One A4 page at zoom 1.4 with 200 parts of every kind, both layers drawn as
// the view does on each repaint.
void repaintPageOfParts(benchmark::State &state)
{
    PartList parts;
    const std::vector<int32_t> &kinds = catalogueKinds();
    for (int i = 0; i < 200; ++i) {
        ScorePart p = ScorePart::create(kinds[static_cast<size_t>(i) % kinds.size()]);
        const int x = 40 + (i % 10) * 78;
        const int y = 40 + (i / 10) * 56;
        p.rect = {x, y, x + 70, y + 30};
        parts.add(p);
    }
    parts.clearSelection();
    QImage image(qRound(880 * 1.4), qRound(1228 * 1.4), QImage::Format_RGB32);
    PartDrawContext context;
    context.clip = {0, 0, 880, 1228};
    const PartRenderer renderer(context);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(1.4, 1.4);
        renderer.drawList(painter, parts, PartStyle::BackLayer);
        renderer.drawList(painter, parts, PartStyle::FrontLayer);
    }
}
BENCHMARK(repaintPageOfParts)->Unit(benchmark::kMillisecond);

// Repainting a page that shows a 4000 x 3000 photograph: the picture is
// drawn from the store's decoded, size-limited copy, not decoded again.
void repaintPageWithPhoto(benchmark::State &state)
{
    QImage photo(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); x += 50)
            photo.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "JPG");
    PictureStore store;
    PartList parts;
    ScorePart p = ScorePart::create(PartKind::Picture);
    p.setPictureKey(store.addBytes(jpeg));
    p.rect = {60, 60, 780, 600};
    parts.add(p);
    parts.clearSelection();
    QImage image(qRound(880 * 1.4), qRound(1228 * 1.4), QImage::Format_RGB32);
    PartDrawContext context;
    context.pictures = &store;
    context.clip = {0, 0, 880, 1228};
    const PartRenderer renderer(context);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(1.4, 1.4);
        renderer.drawList(painter, parts, PartStyle::FrontLayer);
    }
}
BENCHMARK(repaintPageWithPhoto)->Unit(benchmark::kMillisecond);

// Adding a picture compares it with every stored one of the same length.
void addPictureToFullStore(benchmark::State &state)
{
    PictureStore store;
    for (int i = 0; i < 50; ++i) {
        QByteArray bytes(200 * 1024, static_cast<char>(i));
        store.addBytes(bytes);
    }
    QByteArray same(200 * 1024, static_cast<char>(49));
    for (auto _ : state)
        benchmark::DoNotOptimize(store.addBytes(same));
}
BENCHMARK(addPictureToFullStore)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) { return melonta::bench::runBenchmarks(argc, argv); }
