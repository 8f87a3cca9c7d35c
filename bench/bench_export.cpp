// Export of a 10-page score: the whole `melonta --export` process for PDF
// and PNG (start, services, reading, drawing, writing; goal under 0.3 s
// each), and the drawing and encoding alone in this process.
//
// The score is the example "jasmine" repeated until it fills ten pages
// (MELONTA_EXAMPLES_DIR, or the examples folder of the source tree beside
// the build folder). The program's data is found beside this benchmark (or
// through MELONTA_DATA_DIR), as the program finds it.
#include "app/ProgramServices.h"
#include "document/ScoreText.h"
#include "output/DocumentImage.h"
#include "output/ImageExport.h"
#include "output/PagePainter.h"
#include "output/PageSetup.h"
#include "output/PagedOutput.h"
#include "score/CMelontaDoc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

QTemporaryDir *g_dir = nullptr;
melonta::CMelontaDoc *g_score = nullptr;
QString g_scorePath;

QString examplesDir()
{
    const QString named = qEnvironmentVariable("MELONTA_EXAMPLES_DIR");
    if (!named.isEmpty())
        return named;
    // build/bin/bench_export -> source/examples
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../../examples"));
}

// The example's notation appended to itself until the score has `pages` pages.
bool makeScore(melonta::CMelontaDoc &doc, int pages, QString *error)
{
    const QString example = QDir(examplesDir()).filePath(QStringLiteral("jasmine.mlo"));
    if (const melonta::FileResult opened = doc.openDocument(example); !opened) {
        *error = opened.message;
        return false;
    }
    melonta::ScoreText &text = doc.text();
    struct Piece {
        uint32_t codeWord;
        melonta::LogFont font;
        uint32_t colour;
    };
    std::vector<Piece> pieces;
    for (int i = 0; i + 1 < text.cellCount(); ++i)
        pieces.push_back({text.cell(i).codeWord, text.cell(i).font, text.cell(i).colour});
    pieces.push_back({13, text.cell(text.cellCount() - 1).font, 0});
    for (int round = 0; round < 1000 && text.pageCount() < pages; ++round)
        for (const Piece &piece : pieces) {
            const int end = text.cellCount() - 1;
            text.setCaretAndAnchor(end, end);
            text.typeCode(piece.codeWord, &piece.font, piece.colour);
        }
    doc.setPageCount(text.pageCount());
    return true;
}

void exportProcess(benchmark::State &state, const char *suffix)
{
    const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("melonta"));
    const QString out = g_dir->filePath(QStringLiteral("process.") + QLatin1String(suffix));
    for (auto _ : state) {
        QProcess process;
        process.start(program, {QStringLiteral("--export"), out, g_scorePath});
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            state.SkipWithError(("melonta --export failed: " + process.readAllStandardError()).constData());
            return;
        }
    }
    state.counters["bytes"] = double(QFileInfo(out).size());
}

void BM_ExportProcessPdf10Pages(benchmark::State &state) { exportProcess(state, "pdf"); }
BENCHMARK(BM_ExportProcessPdf10Pages)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExportProcessPng10Pages(benchmark::State &state) { exportProcess(state, "png"); }
BENCHMARK(BM_ExportProcessPng10Pages)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WritePdf10Pages(benchmark::State &state)
{
    const melonta::PageSource source = melonta::PageSource::of(*g_score);
    const QPageLayout layout = melonta::PageSetup::fullPageLayoutOf(melonta::PageSetup::valuesOf(*g_score));
    const QString out = g_dir->filePath(QStringLiteral("inside.pdf"));
    for (auto _ : state) {
        QString error;
        if (!melonta::writePdf(source, layout, out, QString(), &error))
            state.SkipWithError(error.toUtf8().constData());
    }
}
BENCHMARK(BM_WritePdf10Pages)->Unit(benchmark::kMillisecond);

void BM_WritePng10Pages(benchmark::State &state)
{
    const melonta::PageSource source = melonta::PageSource::of(*g_score);
    const QString out = g_dir->filePath(QStringLiteral("inside.png"));
    for (auto _ : state) {
        QString error;
        if (!melonta::ImageExport::exportDocument(source, 1.0, out, &error))
            state.SkipWithError(error.toUtf8().constData());
    }
}
BENCHMARK(BM_WritePng10Pages)->Unit(benchmark::kMillisecond);

// Drawing alone, and encoding alone, of the PNG above.
void BM_RenderImage10Pages(benchmark::State &state)
{
    const melonta::PageSource source = melonta::PageSource::of(*g_score);
    for (auto _ : state)
        benchmark::DoNotOptimize(melonta::renderDocumentImage(source, 1.0));
}
BENCHMARK(BM_RenderImage10Pages)->Unit(benchmark::kMillisecond);

void BM_EncodePng10Pages(benchmark::State &state)
{
    const QImage image = melonta::renderDocumentImage(melonta::PageSource::of(*g_score), 1.0);
    const QString out = g_dir->filePath(QStringLiteral("encoded.png"));
    for (auto _ : state) {
        QString error;
        if (!melonta::ImageExport::writeImage(image, out, "png", &error))
            state.SkipWithError(error.toUtf8().constData());
    }
}
BENCHMARK(BM_EncodePng10Pages)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    melonta::ProgramServices services(melonta::ProgramServices::Mode::Batch);
    QTemporaryDir dir;
    melonta::CMelontaDoc score;
    QString error;
    if (!makeScore(score, 10, &error)) {
        std::fprintf(stderr, "bench_export: %s\n", error.toUtf8().constData());
        return 1;
    }
    g_dir = &dir;
    g_score = &score;
    g_scorePath = dir.filePath(QStringLiteral("ten-pages.mlo"));
    if (const melonta::FileResult saved = score.saveDocument(g_scorePath); !saved || score.pageCount() != 10) {
        std::fprintf(stderr, "bench_export: cannot make a 10-page score (%d pages)\n", score.pageCount());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
