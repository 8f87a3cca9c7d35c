#pragma once
// Measuring shared by the layout benchmarks: a fixed size per character, so
// the figures show the layout's own cost rather than a font engine's.

#include "document/TextServices.h"

namespace melonta::bench {

class FixedMeasurer final : public TextMeasurer {
public:
    QSize measure(const LogFont &, const QString &text) const override
    {
        return QSize(18 * static_cast<int>(text.size()), 60);
    }
    int averageCharWidth(const LogFont &) const override { return 18; }
};

} // namespace melonta::bench
