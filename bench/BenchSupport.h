#pragma once
// Measuring shared by the layout benchmarks: a fixed size per character, so
// the figures show the layout's own cost rather than a font engine's.

#include "document/TextServices.h"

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

// main() of the model benchmarks: a QGuiApplication (offscreen when no
// display is named) so fonts and painting work, then every benchmark.
inline int runBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace melonta::bench
