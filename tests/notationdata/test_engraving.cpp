// Engraving of the notation fonts, checked on rendered pixels: octave dots
// stand clear of their digit, bar lines cross the beam line without touching
// their neighbours, an accidental inside an eighth group keeps the beam
// continuous, and no glyph inks outside the common line box or its own cell.

#include "GlyphImages.h"
#include "NotationData.h"

#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace notationdata;

namespace {

// Every code the font has a glyph for.
std::vector<uint16_t> fontCodes(const QRawFont &font)
{
    std::vector<uint16_t> codes;
    for (uint32_t code = 1; code <= 0xFFFF; ++code)
        if (font.supportsCharacter(char32_t(code)))
            codes.push_back(uint16_t(code));
    return codes;
}

QString text(std::initializer_list<uint16_t> codes)
{
    QString s;
    for (uint16_t c : codes)
        s += QChar(c);
    return s;
}

// A run of glyphs set as the free-flow layout sets neighbouring cells: each
// at the advance of the one before. The baseline lies on a pixel edge (the
// rasteriser rounds it there anyway), with an em of room on every side.
struct Line {
    QImage image;
    qreal left = 0;
    qreal baseline = 0;
    std::vector<qreal> starts; // x of each glyph's cell, and the end of the last
};

Line renderLine(const QRawFont &font, const QString &codes)
{
    const QVector<quint32> glyphs = font.glyphIndexesForString(codes);
    const QVector<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
    Line line;
    line.left = font.pixelSize();
    line.baseline = std::ceil(font.pixelSize() + font.ascent());
    QVector<QPointF> positions;
    qreal x = 0;
    for (const QPointF &a : advances) {
        line.starts.push_back(line.left + x);
        positions.push_back(QPointF(x, 0));
        x += a.x();
    }
    line.starts.push_back(line.left + x);
    line.image = QImage(int(x + 2 * font.pixelSize()), int(line.baseline + font.descent() + font.pixelSize()),
                        QImage::Format_Grayscale8);
    line.image.fill(255);
    QPainter painter(&line.image);
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    painter.setPen(Qt::black);
    painter.drawGlyphRun(QPointF(line.left, line.baseline), run);
    return line;
}

bool columnHasInk(const QImage &image, int x, int y0 = 0, int y1 = -1)
{
    if (y1 < 0)
        y1 = image.height() - 1;
    for (int y = y0; y <= y1; ++y)
        if (isDark(image, x, y))
            return true;
    return false;
}

// Runs of columns (first, last) that have ink between rows y0 and y1.
std::vector<std::pair<int, int>> inkedColumnRuns(const QImage &image, int y0, int y1)
{
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < image.width(); ++x) {
        if (!columnHasInk(image, x, y0, y1))
            continue;
        if (runs.empty() || runs.back().second != x - 1)
            runs.push_back({x, x});
        runs.back().second = x;
    }
    return runs;
}

// First and last dark row over the columns [x0, x1], or {-1, -1}.
std::pair<int, int> inkRows(const QImage &image, int x0, int x1)
{
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = x0; x <= x1; ++x)
            if (isDark(image, x, y)) {
                if (top < 0)
                    top = y;
                bottom = y;
                break;
            }
    return {top, bottom};
}

// Unhinted, as the program draws notation.
QRawFont rawFont(const QString &family, qreal pixelSize)
{
    return QRawFont(dataFile(family + QStringLiteral(".ttf")), pixelSize, QFont::PreferNoHinting);
}

QByteArray keyboardMap()
{
    Database db;
    return db.blob(QStringLiteral("\\keyboard\\key1.ipt")).value_or(QByteArray());
}

uint16_t key(const QByteArray &map, int mode, char k) { return uint16_t(keyEntry(map, mode, k)); }

std::string hex(uint16_t code) { return QString::number(code, 16).toUpper().toStdString(); }

} // namespace

TEST(Engraving, upperOctaveDotStandsOffTheDigitByAtLeastItsDiameter)
{
    // Notes one to three octaves up, plain and underlined, and the high notes
    // in parentheses. The digit's top is that of the same digit in the middle
    // octave; from there up, in the dot's columns, come the gap and the dot.
    struct Case {
        uint16_t code;
        uint16_t middle;
    };
    std::vector<Case> cases;
    for (int d = 0; d <= 4; ++d) {
        for (int n = 1; n <= 7; ++n) {
            const auto middle = uint16_t(0x9000 | d << 4 | n);
            for (int octave = 1; octave <= 3; ++octave)
                cases.push_back({uint16_t(middle | octave << 8), middle});
            cases.push_back({uint16_t(0x9A50 + d * 0x10 + n), middle});
        }
    }
    for (const QString &family : fontFamilies()) {
        const QRawFont font = rawFont(family, 200);
        for (const Case &c : cases) {
            const GlyphImage plain = renderGlyph(font, c.middle);
            const int digitTop = inkRows(plain.image, 0, plain.image.width() - 1).first;
            const GlyphImage g = renderGlyph(font, c.code);
            ASSERT_EQ(g.baseline, plain.baseline);
            const int centre = int(font.pixelSize() + g.advance / 2);
            const int band = int(font.pixelSize() * 0.03);
            auto rowInked = [&](int y) {
                for (int x = centre - band; x <= centre + band; ++x)
                    if (isDark(g.image, x, y))
                        return true;
                return false;
            };
            int y = digitTop - 1, gap = 0, diameter = 0;
            for (; y >= 0 && !rowInked(y); --y)
                ++gap;
            for (; y >= 0 && rowInked(y); --y)
                ++diameter;
            const std::string what = family.toStdString() + " " + hex(c.code);
            ASSERT_GT(diameter, 5) << what << ": no dot found";
            EXPECT_GE(gap, diameter) << what;
        }
    }
}

TEST(Engraving, barLinesCrossTheBeamLineAndClearBothNeighbours)
{
    const QByteArray map = keyboardMap();
    ASSERT_EQ(map.size(), kKeyMapSize);
    // Every bar line, typed between two eighth notes without spaces. The
    // thick bar line has no key.
    std::vector<uint16_t> bars;
    for (char k : {'/', '?', '|', '\\', '[', ']'})
        bars.push_back(key(map, 1, k));
    bars.push_back(0x8F09);
    for (const QString &family : fontFamilies()) {
        for (qreal size : {100.0, 27.0}) {
            const QRawFont font = rawFont(family, size);
            const int needGap = size >= 100 ? 3 : 1;
            for (uint16_t bar : bars) {
                for (char left : {'5', '6', '7'}) {
                    const Line line = renderLine(font, text({key(map, 1, left), bar, key(map, 1, '4')}));
                    const QImage &image = line.image;
                    const QRectF ink = font.pathForGlyph(font.glyphIndexesForString(QString(QChar(bar)))[0])
                                           .boundingRect()
                                           .translated(line.starts[1], 0);
                    const int inkLeft = int(std::floor(ink.left())), inkRight = int(std::ceil(ink.right())) - 1;
                    const std::string what = family.toStdString() + " " + std::to_string(int(size)) + " px, bar "
                                             + hex(bar) + " after " + left;
                    // A clear gap to both neighbours: light columns from top to bottom.
                    int gapLeft = 0, gapRight = 0;
                    for (int x = inkLeft - 1; x >= 0 && !columnHasInk(image, x); --x)
                        ++gapLeft;
                    for (int x = inkRight + 1; x < image.width() && !columnHasInk(image, x); ++x)
                        ++gapRight;
                    EXPECT_GE(gapLeft, needGap) << what;
                    EXPECT_GE(gapRight, needGap) << what;
                    // From above the digit to below the underline of the notes.
                    const auto [barTop, barBottom] = inkRows(image, inkLeft, inkRight);
                    const auto [noteTop, noteBottom] = inkRows(image, int(line.starts[0]), int(line.starts[1]) - 1);
                    EXPECT_LT(barTop, noteTop) << what;
                    EXPECT_GT(barBottom, noteBottom) << what;
                }
            }
        }
    }
}

TEST(Engraving, anAccidentalInsideAnEighthGroupKeepsTheBeamContinuous)
{
    // "5#46" typed in the eighth and shorter modes: every underline of the
    // mode runs without a break from the first note to the last.
    const QByteArray map = keyboardMap();
    ASSERT_EQ(map.size(), kKeyMapSize);
    for (const QString &family : fontFamilies()) {
        const QRawFont font = rawFont(family, 100);
        const qreal unit = font.pixelSize() / 1000.0;
        for (int mode = 1; mode < kModes; ++mode) {
            for (char accidental : {'#', 'b', 'n'}) {
                const uint16_t sign = key(map, mode, accidental);
                ASSERT_NE(sign, 0) << mode << " " << accidental;
                const Line line
                    = renderLine(font, text({key(map, mode, '5'), sign, key(map, mode, '4'), key(map, mode, '6')}));
                const int left = int(line.starts.front()) + 2, right = int(line.starts.back()) - 2;
                for (int k = 1; k <= 4; ++k) {
                    const int y = int(line.baseline + underlineCentre(k) * unit);
                    int gaps = 0;
                    for (int x = left; x <= right; ++x)
                        gaps += !isDark(line.image, x, y);
                    const std::string what = family.toStdString() + " mode " + std::to_string(mode) + " " + accidental
                                             + " underline " + std::to_string(k);
                    if (k <= mode)
                        EXPECT_EQ(gaps, 0) << what;
                    else
                        EXPECT_GT(gaps, (right - left) / 2) << what;
                }
            }
        }
    }
}

TEST(Engraving, accidentalsAreSmallerThanTheDigitAndRaised)
{
    const QByteArray map = keyboardMap();
    const QRawFont font = rawFont(QStringLiteral("Melonta"), 1000);
    // Ink above the baseline only: the underlines of the variants lie below it.
    QPainterPath aboveBaseline;
    aboveBaseline.addRect(QRectF(-2000, -2000, 6000, 2000));
    auto inkOf = [&](uint16_t code) {
        const QPainterPath path = font.pathForGlyph(font.glyphIndexesForString(QString(QChar(code)))[0]);
        return path.intersected(aboveBaseline).boundingRect();
    };
    const QRectF digit = inkOf(0x9005);
    std::vector<uint16_t> signs{0x8F10, 0x8F11, 0x8F12, 0x8F13, 0x8F14};
    for (int mode = 1; mode < kModes; ++mode)
        for (char k : {'#', 'b', 'n'})
            signs.push_back(key(map, mode, k));
    for (uint16_t code : signs) {
        const QRectF ink = inkOf(code);
        EXPECT_LT(ink.height(), 0.8 * digit.height()) << hex(code);
        EXPECT_LT(ink.center().y(), digit.center().y() - 0.05 * digit.height()) << hex(code);
    }
}

TEST(Engraving, noGlyphInksOutsideTheLineBox)
{
    // At the default note size (20 points on a 96 dpi screen) and a large
    // one: the pixel rows wholly above or below the line box stay white.
    for (const QString &family : fontFamilies()) {
        for (qreal size : {27.0, 80.0}) {
            const QRawFont font = rawFont(family, size);
            const std::vector<uint16_t> codes = fontCodes(font);
            ASSERT_GT(codes.size(), 1000u);
            for (uint16_t code : codes) {
                const Line g = renderLine(font, QString(QChar(code)));
                const qreal top = g.baseline - font.ascent(), bottom = g.baseline + font.descent();
                for (int y = 0; y < g.image.height(); ++y) {
                    if (y + 1 > top && y < bottom)
                        continue;
                    for (int x = 0; x < g.image.width(); ++x)
                        ASSERT_GE(qGray(g.image.pixel(x, y)), 250)
                            << family.toStdString() << " " << size << " px: " << hex(code) << " inks row " << y
                            << " outside " << top << ".." << bottom;
                }
            }
        }
    }
}

TEST(Engraving, everyGlyphWithRoomInksInsideItsOwnCell)
{
    // Neighbours then never overlap whatever follows what. Attached marks
    // take no room and are drawn over the glyph before them.
    const std::vector<uint16_t> attached = attachedCodes();
    for (const QString &family : fontFamilies()) {
        const QRawFont font = rawFont(family, 1000);
        for (uint16_t code : fontCodes(font)) {
            const QVector<quint32> glyphs = font.glyphIndexesForString(QString(QChar(code)));
            const qreal advance = font.advancesForGlyphIndexes(glyphs)[0].x();
            const QRectF ink = font.pathForGlyph(glyphs[0]).boundingRect();
            if (ink.isEmpty() || std::find(attached.begin(), attached.end(), code) != attached.end())
                continue;
            EXPECT_GE(ink.left(), -0.5) << family.toStdString() << " " << hex(code);
            EXPECT_LE(ink.right(), advance + 0.5) << family.toStdString() << " " << hex(code);
        }
    }
}

TEST(Engraving, dotsAndParenthesesStayCloseToTheirNote)
{
    // "5.6" in quarter mode: the dot is nearer the note it lengthens than the
    // next note. The notes in parentheses: the same small gap on both sides
    // of every digit.
    const QByteArray map = keyboardMap();
    for (const QString &family : fontFamilies()) {
        const QRawFont font = rawFont(family, 200);
        const Line dotted = renderLine(font, text({key(map, 0, '5'), key(map, 0, '.'), key(map, 0, '6')}));
        const auto runs = inkedColumnRuns(dotted.image, 0, int(dotted.baseline) + 2);
        ASSERT_EQ(runs.size(), 3u) << family.toStdString();
        EXPECT_LT(runs[1].first - runs[0].second, runs[2].first - runs[1].second) << family.toStdString();

        for (int n = 1; n <= 7; ++n) {
            const GlyphImage g = renderGlyph(font, uint16_t(0x9400 + n));
            const auto cols = inkedColumnRuns(g.image, 0, int(g.baseline) - 1);
            ASSERT_EQ(cols.size(), 3u) << family.toStdString() << " digit " << n;
            const int gapLeft = cols[1].first - cols[0].second, gapRight = cols[2].first - cols[1].second;
            EXPECT_NEAR(gapLeft, gapRight, 2) << family.toStdString() << " digit " << n;
            EXPECT_LT(gapLeft, 0.07 * font.pixelSize()) << family.toStdString() << " digit " << n;
        }
    }
}
