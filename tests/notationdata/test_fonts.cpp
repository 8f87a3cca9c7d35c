// The generated notation fonts: their families load, every code the program
// relies on has its own visible glyph, nothing falls back to a system font,
// the line height is common, and underlines join into continuous beams.

#include "GlyphImages.h"
#include "NotationData.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include <gtest/gtest.h>

#include <tuple>

using namespace notationdata;

namespace {

// Loads the family's .ttf file from the data directory directly into a QRawFont at the given pixel
// size. Glyph lookups, paths and advances then come from that file alone, whether or not it has
// been registered with QFontDatabase.
QRawFont rawFont(const QString &family, qreal pixelSize)
{
    return QRawFont(dataFile(family + QStringLiteral(".ttf")), pixelSize);
}

// Builds a QFont for the family with font merging turned off. A character the family lacks then
// draws with this font's own missing-glyph box, not a glyph taken from another installed font.
// Hinting is also turned off, so rendering is not snapped to the pixel grid.
QFont notationFont(const QString &family, int pixelSize)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Adds every family to QFontDatabase once per process; the static flag makes later calls return at
// once. Tests that ask for a QFont by family name call this first, because a family that was never
// added would resolve to some other font.
void registerFonts()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    for (const QString &family : fontFamilies())
        QFontDatabase::addApplicationFont(dataFile(family + QStringLiteral(".ttf")));
}

// Every code the program can put in front of the user.
std::set<uint16_t> requiredCodes()
{
    // A set, so a code that appears in several sources is checked only once and the loops below
    // visit codes in ascending order.
    std::set<uint16_t> codes;
    for (uint16_t c : glyphGridCodes())
        codes.insert(c);
    for (uint16_t c : namedCodes())
        codes.insert(c);
    Database db;
    for (uint16_t c : db.paletteCodes())
        codes.insert(c);
    // When the keyboard blob is absent, its codes are skipped rather than failing the test.
    if (const auto map = db.blob(QStringLiteral("\\keyboard\\key1.ipt")))
        for (uint16_t c : keyboardCodes(*map))
            codes.insert(c);
    // Only the descriptor keys are collected; the descriptors themselves are not read.
    for (const auto &[code, descriptor] : db.descriptors())
        codes.insert(code);
    for (uint16_t c : attachedCodes())
        codes.insert(c);
    return codes;
}

// Uppercase hexadecimal with no prefix or padding, used only in failure messages; for example,
// code 1346 gives "542".
QString hex(uint16_t code) { return QString::number(code, 16).toUpper(); }

} // namespace

// Each font file must register (addApplicationFont returns -1 on failure, hence id >= 0). The
// family name stored inside the file must equal the name the program asks for, and QFontInfo must
// resolve a request for that name back to the same family rather than a substitute.
TEST(NotationFonts, familiesRegisterUnderTheirOwnNames)
{
    for (const QString &family : fontFamilies()) {
        const int id = QFontDatabase::addApplicationFont(dataFile(family + QStringLiteral(".ttf")));
        ASSERT_GE(id, 0) << family.toStdString();
        EXPECT_TRUE(QFontDatabase::applicationFontFamilies(id).contains(family)) << family.toStdString();
        EXPECT_EQ(QFontInfo(notationFont(family, 40)).family(), family);
    }
}

TEST(NotationFonts, everyRequiredCodeHasItsOwnVisibleGlyph)
{
    const std::set<uint16_t> codes = requiredCodes();
    // A lower bound on the number of codes keeps an empty source from letting the loops below pass
    // without checking anything.
    ASSERT_GT(codes.size(), 700u);
    for (const QString &family : fontFamilies()) {
        const QRawFont font = rawFont(family, 48);
        ASSERT_TRUE(font.isValid()) << family.toStdString();
        for (uint16_t code : codes) {
            // ASSERT leaves the whole test at the first missing code, so a failure reports only
            // the first family and code that lacks a glyph.
            ASSERT_TRUE(font.supportsCharacter(char32_t(code)))
                << family.toStdString() << " lacks " << hex(code).toStdString();
            // Codes blank by design only have to exist in the font; they are not expected to draw
            // any ink.
            if (isBlankByDesign(code))
                continue;
            // More than three dark pixels at 48 px is required, so a few stray antialiased pixels
            // do not count as a drawn glyph.
            EXPECT_GT(darkPixels(renderGlyph(font, code).image), 3)
                << family.toStdString() << " draws nothing for " << hex(code).toStdString();
        }
    }
}

TEST(NotationFonts, aMissingCodeShowsTheFontsOwnBoxInsteadOfAnotherFont)
{
    registerFonts();
    for (const QString &family : fontFamilies()) {
        const QFont font = notationFont(family, 60);
        // The family must resolve to itself; otherwise the images would show some other font's
        // rendering.
        EXPECT_EQ(QFontInfo(font).family(), family);
        // Two different ideographs: a CJK fallback would draw two different
        // characters, the notation font draws its one missing-glyph box.
        QImage images[2];
        const QString texts[2] = {QString(QChar(0x4E2D)), QString(QChar(0x6587))};
        for (int i = 0; i < 2; ++i) {
            // Each image is a fresh white canvas of the same size, with the text at the same
            // origin, so the same glyph gives byte-for-byte equal images.
            images[i] = QImage(120, 140, QImage::Format_Grayscale8);
            images[i].fill(255);
            QPainter p(&images[i]);
            p.setFont(font);
            p.setPen(Qt::black);
            p.drawText(QPointF(20, 90), texts[i]);
        }
        // Requiring ink keeps two blank images from passing the equality check below.
        EXPECT_GT(darkPixels(images[0]), 50) << family.toStdString();
        EXPECT_EQ(images[0], images[1]) << family.toStdString();
    }
}

TEST(NotationFonts, allGlyphsShareOneLineHeightAndStayInsideIt)
{
    registerFonts();
    const std::set<uint16_t> codes = requiredCodes();
    // -1 means "not set yet". The first family's ascent plus descent becomes the reference, and
    // every later family must match it exactly.
    qreal height = -1;
    for (const QString &family : fontFamilies()) {
        const QRawFont font = rawFont(family, 100);
        if (height < 0)
            height = font.ascent() + font.descent();
        EXPECT_DOUBLE_EQ(font.ascent() + font.descent(), height) << family.toStdString();
        const QFontMetricsF metrics(notationFont(family, 100));
        // The layout-side metrics of the registered font may differ from the raw-font height by at
        // most one pixel.
        EXPECT_NEAR(metrics.height(), height, 1.0) << family.toStdString();
        for (uint16_t code : codes) {
            const char32_t ch = code;
            const QVector<quint32> glyphs = font.glyphIndexesForString(QString::fromUcs4(&ch, 1));
            // Exactly one glyph per code; ASSERT stops the test here, because glyphs[0] is used on
            // the next line.
            ASSERT_EQ(glyphs.size(), 1);
            const QRectF ink = font.pathForGlyph(glyphs[0]).boundingRect();
            // A glyph with no ink has no bounds to check.
            if (ink.isEmpty())
                continue;
            // Glyph paths have their baseline at y = 0 with y growing downward. So the top limit
            // is -ascent and the bottom limit is +descent, each with half a pixel of tolerance.
            EXPECT_GE(ink.top(), -font.ascent() - 0.5) << hex(code).toStdString();
            EXPECT_LE(ink.bottom(), font.descent() + 0.5) << hex(code).toStdString();
        }
    }
}

TEST(NotationFonts, theThreeFontsDifferOnlyInHorizontalSpacing)
{
    const std::set<uint16_t> codes = requiredCodes();
    // These three fonts are opened by their literal names, not through fontFamilies().
    const QRawFont normal = rawFont(QStringLiteral("Melonta"), 100);
    const QRawFont compact = rawFont(QStringLiteral("Melonta1"), 100);
    const QRawFont dense = rawFont(QStringLiteral("Melonta2"), 100);
    int narrower = 0;
    for (uint16_t code : codes) {
        const char32_t ch = code;
        const QString s = QString::fromUcs4(&ch, 1);
        auto inkOf = [&](const QRawFont &f) { return f.pathForGlyph(f.glyphIndexesForString(s)[0]).boundingRect(); };
        auto advanceOf
            = [&](const QRawFont &f) { return f.advancesForGlyphIndexes(f.glyphIndexesForString(s))[0].x(); };
        const QRectF a = inkOf(normal), b = inkOf(compact), c = inkOf(dense);
        // The same shapes at the same heights...
        EXPECT_NEAR(a.top(), b.top(), 0.2) << hex(code).toStdString();
        EXPECT_NEAR(a.top(), c.top(), 0.2) << hex(code).toStdString();
        EXPECT_NEAR(a.bottom(), c.bottom(), 0.2) << hex(code).toStdString();
        // ...in boxes that never widen from normal to compact to dense.
        EXPECT_GE(advanceOf(normal), advanceOf(compact)) << hex(code).toStdString();
        EXPECT_GE(advanceOf(compact), advanceOf(dense)) << hex(code).toStdString();
        // The bool adds 1 only when the dense advance is strictly smaller than the normal one.
        narrower += advanceOf(dense) < advanceOf(normal);
    }
    // More than half of the codes must really get narrower. This stops three identical copies of
    // one font from passing the ordering checks above.
    EXPECT_GT(narrower, int(codes.size()) / 2);
}

TEST(NotationFonts, attachedMarksTakeNoRoomAndSitOverThePreviousGlyph)
{
    const std::vector<uint16_t> attached = attachedCodes();
    ASSERT_FALSE(attached.empty());
    for (const QString &family : fontFamilies()) {
        const QRawFont font = rawFont(family, 100);
        for (uint16_t code : attached) {
            const char32_t ch = code;
            const QVector<quint32> glyphs = font.glyphIndexesForString(QString::fromUcs4(&ch, 1));
            // A zero advance means the next glyph starts at the same pen position as this one.
            EXPECT_EQ(font.advancesForGlyphIndexes(glyphs)[0].x(), 0.0) << hex(code).toStdString();
            const QRectF ink = font.pathForGlyph(glyphs[0]).boundingRect();
            // The ink must end left of the origin, with half a pixel of tolerance, so the mark is
            // drawn back over the glyph before it.
            EXPECT_LT(ink.right(), 0.5) << hex(code).toStdString();
            // The mark must still have ink, so a zero-width empty glyph cannot pass the two checks
            // above.
            EXPECT_FALSE(ink.isEmpty()) << hex(code).toStdString();
        }
    }
}

TEST(NotationFonts, connectorBetweenUnderlinedNotesContinuesTheirBeam)
{
    registerFonts();
    Database db;
    const auto map = db.blob(QStringLiteral("\\keyboard\\key1.ipt"));
    ASSERT_TRUE(map.has_value());
    for (const QString &family : fontFamilies()) {
        // Modes run from 1 to kModes - 1; mode 0 is not tested. The mode number is also the count
        // of underlines expected to be continuous.
        for (int mode = 1; mode < kModes; ++mode) {
            // keyEntry gives the code that the key types in this mode. A zero entry fails the
            // assertion below.
            const uint16_t first = uint16_t(keyEntry(*map, mode, '1'));
            const uint16_t connector = uint16_t(keyEntry(*map, mode, '_'));
            const uint16_t second = uint16_t(keyEntry(*map, mode, '2'));
            ASSERT_TRUE(first && connector && second);
            // Two connectors go between the notes, so each beam must also join where one connector
            // meets the next.
            const QString text = QString(QChar(first)) + QChar(connector) + QChar(connector) + QChar(second);
            const QFont font = notationFont(family, 100);
            const QFontMetricsF metrics(font);
            const qreal width = metrics.horizontalAdvance(text);
            QImage image(int(width) + 40, 260, QImage::Format_Grayscale8);
            image.fill(255);
            QPainter p(&image);
            p.setFont(font);
            p.setPen(Qt::black);
            const qreal baseline = 100;
            p.drawText(QPointF(20, baseline), text);
            p.end();
            // Drawing starts at x = 20. The scan runs from 2 px inside each end of the text, so
            // the antialiased outer edges are ignored.
            const int left = 22, right = 20 + int(width) - 2;
            for (int k = 1; k <= 4; ++k) {
                // underlineCentre(k) is scaled by a tenth to give the pixel-row offset of
                // underline k from the baseline at this 100 px size.
                const int y = int(baseline + underlineCentre(k) / 10.0);
                int gaps = 0;
                for (int x = left; x <= right; ++x)
                    gaps += !isDark(image, x, y);
                // Underlines 1..mode must have no light pixel anywhere across the four glyphs. For
                // example, in mode 2, underlines 1 and 2 need zero gaps, while rows 3 and 4 must
                // be light over more than half the width, so no extra beam is drawn.
                if (k <= mode)
                    EXPECT_EQ(gaps, 0) << family.toStdString() << " mode " << mode << " underline " << k;
                else
                    EXPECT_GT(gaps, (right - left) / 2)
                        << family.toStdString() << " mode " << mode << " underline " << k;
            }
        }
    }
}

namespace {

// Draws glyph code at the top-left corner (x, y) of its text cell.
void drawAt(QPainter &p, const QFontMetricsF &m, uint16_t code, qreal x, qreal y)
{
    // drawText places text on its baseline, so adding the ascent turns the cell's top-left corner
    // into the baseline point.
    p.drawText(QPointF(x, y + m.ascent()), QString(QChar(code)));
}

// The horizontal advance of the single glyph, used to right-align or centre a piece.
qreal widthOf(const QFontMetricsF &m, uint16_t code) { return m.horizontalAdvance(QString(QChar(code))); }

// Longest run of light pixels down column x between rows y0 and y1.
int longestGap(const QImage &image, int x, int y0, int y1)
{
    int longest = 0, run = 0;
    for (int y = y0; y <= y1; ++y) {
        // A dark pixel resets the run. A column that is dark over the whole range therefore gives
        // 0, and one light pixel gives at least 1.
        run = isDark(image, x, y) ? 0 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

} // namespace

TEST(NotationFonts, bracketPiecesStackIntoOneUnbrokenStroke)
{
    // The square brackets of the part drawing: a top and a bottom piece with
    // middle pieces stepped th - 2 apart between them.
    registerFonts();
    const QFont font = notationFont(QStringLiteral("Melonta"), 100);
    const QFontMetricsF m(font);
    // Each piece fills one text cell th tall, so th is both the piece height and the unit the
    // bracket height is given in.
    const qreal th = m.height();
    // Fractional factors make the last middle piece overlap the bottom piece by different amounts,
    // so the joins are tested in more than one position.
    for (qreal factor : {2.0, 3.4, 7.7}) {
        const qreal l = 40, t = 30, r = 260, b = t + factor * th;
        QImage image(300, int(b) + 40, QImage::Format_Grayscale8);
        image.fill(255);
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        drawAt(p, m, 1346, l, t);
        drawAt(p, m, 1347, l, b - th);
        // Middle pieces start 1 px inside the top piece's cell and step th - 2, so neighbouring
        // pieces overlap by 2 px. With factor 2.0, b - th equals t + th, so the loop draws exactly
        // one middle piece, at t + th - 1.
        for (qreal y = t + th - 1; y < b - th; y += th - 2)
            drawAt(p, m, 1349, l, y);
        // The right bracket's pieces are right-aligned to r by subtracting each piece's own
        // advance.
        drawAt(p, m, 1351, r - widthOf(m, 1351), t);
        drawAt(p, m, 1352, r - widthOf(m, 1352), b - th);
        for (qreal y = t + th - 1; y < b - th; y += th - 2)
            drawAt(p, m, 1354, r - widthOf(m, 1354), y);
        p.end();
        // Columns 7 px in from l and from r must be dark from 2 px below the top to 2 px above the
        // bottom.
        EXPECT_EQ(longestGap(image, int(l + 7), int(t + 2), int(b - 2)), 0) << factor;
        EXPECT_EQ(longestGap(image, int(r - 7), int(t + 2), int(b - 2)), 0) << factor;
    }
}

TEST(NotationFonts, bracePiecesStackIntoOneUnbrokenStroke)
{
    // The glyph braces: top, point and bottom pieces, with the filler drawn
    // half a line apart when the brace is more than three lines high.
    registerFonts();
    const QFont font = notationFont(QStringLiteral("Melonta"), 100);
    const QFontMetricsF m(font);
    const qreal th = m.height();
    // Half a line, the step between filler pieces.
    const qreal p2 = th / 2;
    for (const auto &[top, point, bottom] : {std::tuple{1371, 1372, 1373}, std::tuple{1387, 1388, 1389}}) {
        for (qreal factor : {2.0, 2.9, 4.6, 8.3}) {
            const qreal l = 40, t = 30, r = 160, w = r - l, h = factor * th, b = t + h;
            QImage image(220, int(b) + 40, QImage::Format_Grayscale8);
            image.fill(255);
            QPainter p(&image);
            p.setFont(font);
            p.setPen(Qt::black);
            // Centres a piece horizontally inside the width w, using its own advance.
            auto centredX = [&](int code) { return l + (w - widthOf(m, uint16_t(code))) / 2; };
            drawAt(p, m, uint16_t(top), centredX(top), t);
            // The point piece is centred vertically: its cell top lies (h - th) / 2 below t.
            drawAt(p, m, uint16_t(point), centredX(point), t + (h - th) / 2);
            drawAt(p, m, uint16_t(bottom), centredX(bottom), b - th);
            // Factors 2.0 and 2.9 draw no filler, so the top, point and bottom pieces alone must
            // meet; 4.6 and 8.3 add fillers.
            if (3 * th < h) {
                // Each step moves half a line first, then draws. With factor 4.6 the limit is y +
                // th < t + 1.8 th, so fillers are drawn at t + 0.5 th and t + th, and the loop
                // then stops.
                for (qreal y = t; y + th < t + h / 2 - p2;) {
                    y += p2;
                    drawAt(p, m, 1374, centredX(1374), y);
                }
                // The mirror of the loop above from the bottom: y is the filler's lower edge, so
                // its cell top is y - th.
                for (qreal y = b; y - th > b - h / 2 + p2;) {
                    y -= p2;
                    drawAt(p, m, 1374, centredX(1374), y - th);
                }
            }
            p.end();
            // The stroke runs down the middle from below the top hook to
            // above the bottom hook; only at the point does it bend aside.
            const int x = int(l + w / 2), centre = int(t + h / 2);
            // Checks from 0.4 line below the top to 0.2 line above the centre, so the bend at the
            // point is not tested.
            EXPECT_EQ(longestGap(image, x, int(t + 0.4 * th), centre - int(0.2 * th)), 0) << top << " " << factor;
            EXPECT_EQ(longestGap(image, x, centre + int(0.2 * th), int(b - 0.4 * th)), 0) << top << " " << factor;
        }
    }
}
