#include "document/FontMapping.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace melonta {
namespace {

constexpr int kDefaultPoints = 12;
constexpr int64_t kMaxPixelSize = 4000;

// A positive record height is the cell height (ascent plus descent), not the
// em size. Metrics scale linearly with hinting off, so one reference size
// gives the em size that produces the wanted cell height.
int emSizeForCellHeight(const QFont &font, int cellHeight)
{
    constexpr int kReference = 256;
    QFont probe(font);
    probe.setPixelSize(kReference);
    const qreal referenceHeight = QFontMetricsF(probe).height();
    if (referenceHeight <= 0)
        return cellHeight;
    return std::max(1, static_cast<int>(std::lround(cellHeight * kReference / referenceHeight)));
}

} // namespace

QFont toQFont(const LogFont &font)
{
    QFont q(font.faceName());
    q.setHintingPreference(QFont::PreferNoHinting); // same advances at every zoom
    if (isNotationFace(font)) {
        // Notation codes are CJK ideographs in every other font: never fall back.
        q.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferAntialias));
    }
    if (font.weight > 0)
        q.setWeight(static_cast<QFont::Weight>(std::clamp<int>(font.weight, 1, 1000)));
    q.setItalic(font.italic != 0);
    q.setUnderline(font.underline != 0);
    q.setStrikeOut(font.strikeOut != 0);

    // Negative: the em size. Zero asks for the default size, 12 points.
    // Sizes from damaged records are capped at a metre of paper, which keeps
    // the font engine's glyph caches sane.
    int64_t size = font.height < 0 ? -int64_t{font.height} : pointsToUnits(kDefaultPoints);
    if (font.height > 0)
        size = emSizeForCellHeight(q, static_cast<int>(std::min<int64_t>(font.height, kMaxPixelSize)));
    q.setPixelSize(static_cast<int>(std::clamp<int64_t>(size, 1, kMaxPixelSize)));
    return q;
}

} // namespace melonta
