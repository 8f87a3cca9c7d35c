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

LogFont logFontFrom(const QFont &font, const LogFont &base)
{
    LogFont record = base;
    record.setFaceName(font.family());
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : pointsToUnits(font.pointSizeF());
    record.height = -pixels;
    record.width = 0;
    record.weight = font.weight();
    record.italic = font.italic() ? 1 : 0;
    record.underline = font.underline() ? 1 : 0;
    record.strikeOut = font.strikeOut() ? 1 : 0;
    return record;
}

} // namespace melonta
