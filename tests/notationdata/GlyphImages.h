#pragma once
// Renders single glyphs of the notation fonts into images for pixel checks.

#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <cstdint>

namespace notationdata {

struct GlyphImage {
    QImage image;
    qreal baseline = 0; // y of the baseline in the image
    qreal advance = 0; // x advance of the glyph in pixels
};

inline GlyphImage renderGlyph(const QRawFont &font, uint16_t code)
{
    const char32_t ch = code;
    const QVector<quint32> glyphs = font.glyphIndexesForString(QString::fromUcs4(&ch, 1));
    const QVector<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
    GlyphImage result;
    result.advance = advances.isEmpty() ? 0 : advances.first().x();
    const int margin = int(font.pixelSize());
    const int width = int(result.advance) + 2 * margin;
    result.baseline = margin + font.ascent();
    result.image = QImage(width, int(font.ascent() + font.descent()) + 2 * margin, QImage::Format_Grayscale8);
    result.image.fill(255);
    QPainter painter(&result.image);
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(glyphs);
    run.setPositions({QPointF(0, 0)});
    painter.setPen(Qt::black);
    painter.drawGlyphRun(QPointF(margin, result.baseline), run);
    return result;
}

inline bool isDark(const QImage &image, int x, int y)
{
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return false;
    return qGray(image.pixel(x, y)) < 128;
}

inline int darkPixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += isDark(image, x, y);
    return n;
}

// Heights of the duration underlines in font units (1000 per em), counted
// from the baseline downwards: underline k (1..4) has its centre here. They
// are the same in every notation glyph.
inline qreal underlineCentre(int k) { return 70.0 + 85.0 * (k - 1); }

} // namespace notationdata
