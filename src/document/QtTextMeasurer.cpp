#include "document/QtTextMeasurer.h"

#include "document/FontMapping.h"

#include <QFontMetricsF>
#include <QRawFont>
#include <algorithm>
#include <cmath>

namespace melonta {
namespace {

// Qt's text layout gives control codes no width, but the notation fonts draw
// glyphs at codes 10 and 13; measure such text glyph by glyph from the font.
bool hasControlCodes(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20; });
}

qreal rawAdvance(const QFont &font, const QString &text)
{
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid())
        return 0;
    qreal width = 0;
    for (const QPointF &advance : raw.advancesForGlyphIndexes(raw.glyphIndexesForString(text)))
        width += advance.x();
    return width;
}

// Advances come in 1/64 units and may land a hair below a whole unit.
int wholeUnits(qreal v) { return static_cast<int>(std::ceil(v - 1.0 / 32)); }

} // namespace

QSize QtTextMeasurer::measure(const LogFont &font, const QString &text) const
{
    const QFont qfont = toQFont(font);
    const QFontMetricsF metrics(qfont);
    const qreal width = hasControlCodes(text) ? rawAdvance(qfont, text) : metrics.horizontalAdvance(text);
    return QSize(std::max(0, wholeUnits(width)), std::max(0, wholeUnits(metrics.height())));
}

int QtTextMeasurer::averageCharWidth(const LogFont &font) const
{
    const QFontMetricsF metrics(toQFont(font));
    return static_cast<int>(std::lround(metrics.averageCharWidth()));
}

} // namespace melonta
