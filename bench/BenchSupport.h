#pragma once
// Measuring shared by the layout benchmarks: a fixed size per character, so
// the figures show the layout's own cost rather than a font engine's.

#include "document/NeutralTextServices.h"
#include "parts/PartSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace melonta::bench {

class FixedMeasurer final : public TextMeasurer {
public:
    QSize measure(const LogFont &, const QString &text) const override
    {
        return QSize(18 * static_cast<int>(text.size()), 60);
    }
    int averageCharWidth(const LogFont &) const override { return 18; }
};

// Every benchmark program runs over the neutral services and in-memory part
// settings; a benchmark overrides the slots it measures.
class BaselineServices {
public:
    BaselineServices()
        : m_text(m_neutral.set())
    {
        m_previousParts = PartSettings::install(&m_parts);
    }
    ~BaselineServices() { PartSettings::install(m_previousParts); }
    BaselineServices(const BaselineServices &) = delete;
    BaselineServices &operator=(const BaselineServices &) = delete;

private:
    NeutralTextServices m_neutral;
    ScopedTextServices m_text;
    InMemoryPartSettings m_parts;
    PartSettings *m_previousParts = nullptr;
};

// The notation fonts built beside the benchmark programs, for benchmarks
// whose scores are measured and drawn with them.
enum class NotationFonts { Skip, Register };

// main() of the model benchmarks: a QGuiApplication (offscreen when no
// display is named) so fonts and painting work, the neutral services as the
// baseline each benchmark overrides, then every benchmark.
inline int runBenchmarks(int argc, char **argv, NotationFonts fonts = NotationFonts::Skip)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const BaselineServices services;
    if (fonts == NotationFonts::Register) {
        const QDir dir(QCoreApplication::applicationDirPath());
        for (const char *name : {"Melonta.ttf", "Melonta1.ttf", "Melonta2.ttf"})
            QFontDatabase::addApplicationFont(dir.filePath(QString::fromLatin1(name)));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace melonta::bench
