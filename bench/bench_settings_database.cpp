// Cost of the settings database operations, each of which opens and closes
// the file, and of building the glyph tables at start-up.
#include "app/AppServices.h"
#include "app/AppSettings.h"
#include "app/ConfigDatabase.h"
#include "app/CppSQLite3.h"
#include "document/GlyphTables.h"

#include "BenchSupport.h"
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <memory>

using namespace melonta;

namespace {

struct TempDatabase {
    TempDatabase()
    {
        path = QDir(dir.path()).filePath(QStringLiteral("melonta.db"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.close();
        CppSQLite3DB db;
        db.open(path);
        db.runStatement(QStringLiteral("create table tb_config(strSection text, strEntry text, strValue text,"
                                       " nValue integer, unique(strSection, strEntry) on conflict replace)"));
        db.runStatement(QStringLiteral("create table tb_hexfile(strFileName text unique on conflict replace,"
                                       " data blob)"));
        db.runStatement(QStringLiteral("create table tb_fontlist(strFontName text)"));
        db.runStatement(QStringLiteral("create table tb_symbol(nCategory integer, nIndex integer, strCode text)"));
        db.runStatement(QStringLiteral("create table tb_midi(strKey text unique on conflict replace,"
                                       " strDescriptor text)"));
    }
    QTemporaryDir dir;
    QString path;
};

void readInt(benchmark::State &state)
{
    TempDatabase temp;
    ConfigDatabase db(temp.path);
    db.writeInt(QStringLiteral("Melonta"), QStringLiteral("GridSize"), 5);
    for (auto _ : state)
        benchmark::DoNotOptimize(db.readInt(QStringLiteral("Melonta"), QStringLiteral("GridSize"), 0));
}
BENCHMARK(readInt);

void writeInt(benchmark::State &state)
{
    TempDatabase temp;
    ConfigDatabase db(temp.path);
    int value = 0;
    for (auto _ : state)
        db.writeInt(QStringLiteral("Melonta"), QStringLiteral("GridSize"), ++value);
}
BENCHMARK(writeInt);

// A whole start: fonts, twelve integers, first-run anchor modes, counter.
void loadSettings(benchmark::State &state)
{
    TempDatabase temp;
    ConfigDatabase db(temp.path);
    for (auto _ : state) {
        AppSettings settings(db);
        settings.load();
    }
}
BENCHMARK(loadSettings)->Unit(benchmark::kMillisecond);

// The very first start also writes the 35 remembered anchor modes.
void loadSettingsFirstStart(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto temp = std::make_unique<TempDatabase>();
        ConfigDatabase db(temp->path);
        state.ResumeTiming();
        AppSettings settings(db);
        settings.load();
        state.PauseTiming();
        temp.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(loadSettingsFirstStart)->Unit(benchmark::kMillisecond)->Iterations(5);

void loadShippedGlyphTables(benchmark::State &state)
{
    const QDir bin(QCoreApplication::applicationDirPath());
    if (!QFile::exists(bin.filePath(QStringLiteral("melonta.db")))) {
        state.SkipWithError("melonta.db is not generated beside the benchmark");
        return;
    }
    ConfigDatabase db(bin.filePath(QStringLiteral("melonta.db")));
    for (auto _ : state) {
        GlyphTables tables;
        loadGlyphTables(tables, db, bin.filePath(QStringLiteral("unicode.ini")));
        benchmark::DoNotOptimize(tables.descriptorMap().size());
    }
}
BENCHMARK(loadShippedGlyphTables)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const melonta::bench::BaselineServices services;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
