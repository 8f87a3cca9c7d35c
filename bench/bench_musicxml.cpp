// The MusicXML bridge on a large real file: importing the voice part of
// Schubert's "Der Lindenbaum" (800 KB of MusicXML written by Sibelius) must
// take well under a second; exporting it back is measured alongside. The
// file lives beside the project (MELONTA_SHARED_DIR); without it the
// benchmarks report an error instead of a figure.

#include "app/ProgramServices.h"
#include "document/ScoreText.h"
#include "exchange/JianpuGlyphs.h"
#include "exchange/JianpuReading.h"
#include "exchange/MusicXmlExport.h"
#include "exchange/MusicXmlImport.h"
#include "score/CMelontaDoc.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

QByteArray g_lindenbaum;

QString sampleFile()
{
    return QDir(QStringLiteral(MELONTA_SHARED_DIR)).filePath(QStringLiteral("musicxml-samples/Lindenbaum.xml"));
}

// Reading the file and writing its first part as a jianpu score.
void BM_ImportLindenbaum(benchmark::State &state)
{
    if (g_lindenbaum.isEmpty()) {
        state.SkipWithError("Lindenbaum.xml is not in MELONTA_SHARED_DIR");
        return;
    }
    for (auto _ : state) {
        melonta::exchange::Score score;
        QString error;
        if (!melonta::exchange::readMusicXml(g_lindenbaum, 1, &score, &error)) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        melonta::CMelontaDoc doc;
        melonta::exchange::writeJianpu(score, doc, nullptr);
        benchmark::DoNotOptimize(doc.text().cellCount());
    }
    state.SetBytesProcessed(state.iterations() * g_lindenbaum.size());
}
BENCHMARK(BM_ImportLindenbaum)->Unit(benchmark::kMillisecond);

// Parsing alone, without making the score.
void BM_ParseLindenbaum(benchmark::State &state)
{
    if (g_lindenbaum.isEmpty()) {
        state.SkipWithError("Lindenbaum.xml is not in MELONTA_SHARED_DIR");
        return;
    }
    for (auto _ : state) {
        melonta::exchange::Score score;
        QString error;
        benchmark::DoNotOptimize(melonta::exchange::readMusicXml(g_lindenbaum, 1, &score, &error));
    }
}
BENCHMARK(BM_ParseLindenbaum)->Unit(benchmark::kMillisecond);

// The imported score exported again.
void BM_ExportLindenbaum(benchmark::State &state)
{
    if (g_lindenbaum.isEmpty()) {
        state.SkipWithError("Lindenbaum.xml is not in MELONTA_SHARED_DIR");
        return;
    }
    melonta::exchange::Score score;
    QString error;
    melonta::exchange::readMusicXml(g_lindenbaum, 1, &score, &error);
    melonta::CMelontaDoc doc;
    melonta::exchange::writeJianpu(score, doc, nullptr);
    const auto glyphs = melonta::exchange::JianpuGlyphs::fromServices();
    for (auto _ : state)
        benchmark::DoNotOptimize(melonta::exchange::writeMusicXml(melonta::exchange::readJianpu(doc, glyphs)).size());
}
BENCHMARK(BM_ExportLindenbaum)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    melonta::ProgramServices services(melonta::ProgramServices::Mode::Batch);
    QFile file(sampleFile());
    if (file.open(QIODevice::ReadOnly))
        g_lindenbaum = file.readAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
