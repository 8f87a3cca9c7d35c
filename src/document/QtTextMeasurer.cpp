#include "document/QtTextMeasurer.h"

#include "document/FontMapping.h"

#include <QFontMetricsF>
#include <cmath>

namespace melonta {

QSize QtTextMeasurer::measure(const LogFont &font, const QString &text) const
{
    const QFontMetricsF metrics(toQFont(font));
    return QSize(static_cast<int>(std::ceil(metrics.horizontalAdvance(text) - 1e-6)),
                 static_cast<int>(std::ceil(metrics.height() - 1e-6)));
}

int QtTextMeasurer::averageCharWidth(const LogFont &font) const
{
    const QFontMetricsF metrics(toQFont(font));
    return static_cast<int>(std::lround(metrics.averageCharWidth()));
}

} // namespace melonta
