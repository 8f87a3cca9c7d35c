// Playback and drawing agree: every glyph with a note descriptor draws as
// many underlines as the descriptor's duration index, at the common heights.

#include "GlyphImages.h"
#include "NotationData.h"

#include <gtest/gtest.h>

using namespace notationdata;

namespace {

// Underlines found in a rendered glyph: an underline is present when its
// centre row is dark near both ends of the advance box.
int underlinesDrawn(const QRawFont &font, uint16_t code)
{
    const GlyphImage g = renderGlyph(font, code);
    const qreal unit = font.pixelSize() / 1000.0;
    const int margin = int(font.pixelSize());
    const int xs[2] = {margin + int(g.advance * 0.1), margin + int(g.advance * 0.9)};
    int count = 0;
    for (int k = 1; k <= 4; ++k) {
        const int y = int(g.baseline + underlineCentre(k) * unit);
        if (isDark(g.image, xs[0], y) && isDark(g.image, xs[1], y)) {
            if (count != k - 1)
                return -1; // a gap in the stack of underlines
            ++count;
        }
    }
    return count;
}

// Dark runs (first and last row) down one pixel column, from y0 to y1.
std::vector<std::pair<int, int>> darkRuns(const QImage &image, int x, int y0, int y1)
{
    std::vector<std::pair<int, int>> runs;
    const int step = y1 >= y0 ? 1 : -1;
    bool inside = false;
    for (int y = y0; y != y1 + step; y += step) {
        const bool dark = isDark(image, x, y);
        if (dark && !inside)
            runs.push_back({y, y});
        if (dark)
            runs.back().second = y;
        inside = dark;
    }
    return runs;
}

bool isOctaveNote(uint16_t code)
{
    const int octaveClass = code >> 8 & 0xF;
    return (code & 0xF000) == 0x9000 && octaveClass <= 7 && octaveClass != 4 && (code >> 4 & 0xF) <= 4
           && (code & 0xF) != 0;
}

} // namespace

TEST(NoteDescriptors, durationIndexEqualsTheUnderlinesTheGlyphDraws)
{
    Database db;
    const auto descriptors = db.descriptors();
    ASSERT_FALSE(descriptors.empty());
    for (const QString &family : fontFamilies()) {
        const QRawFont font(dataFile(family + QStringLiteral(".ttf")), 200);
        ASSERT_TRUE(font.isValid());
        for (const auto &[code, text] : descriptors) {
            const Descriptor d = parseDescriptor(text);
            EXPECT_EQ(underlinesDrawn(font, code), d.durationIndex)
                << family.toStdString() << " " << std::hex << code << " " << text.toStdString();
        }
    }
}

TEST(NoteDescriptors, underlineCountingSeesEachUnderline)
{
    // The connectors of the keyboard map are nothing but underlines: the
    // counting above must find 0 to 4 of them.
    Database db;
    const auto map = db.blob(QStringLiteral("\\keyboard\\key1.ipt"));
    ASSERT_TRUE(map);
    const QRawFont font(dataFile(QStringLiteral("Melonta.ttf")), 200);
    for (int m = 0; m < kModes; ++m)
        EXPECT_EQ(underlinesDrawn(font, uint16_t(keyEntry(*map, m, '_'))), m);
}

TEST(NoteDescriptors, underlinesHaveOneThicknessInEveryGlyph)
{
    Database db;
    const QRawFont font(dataFile(QStringLiteral("Melonta.ttf")), 200);
    const qreal unit = font.pixelSize() / 1000.0;
    for (const auto &[code, text] : db.descriptors()) {
        const int underlines = parseDescriptor(text).durationIndex;
        const GlyphImage g = renderGlyph(font, code);
        const int x = int(font.pixelSize()) + int(g.advance * 0.1);
        for (int k = 1; k <= underlines; ++k) {
            const int centre = int(g.baseline + underlineCentre(k) * unit);
            int top = centre, bottom = centre;
            while (isDark(g.image, x, top - 1))
                --top;
            while (isDark(g.image, x, bottom + 1))
                ++bottom;
            EXPECT_NEAR(bottom - top + 1, 40 * unit, 1.5) << std::hex << code << " underline " << k;
        }
    }
}

TEST(NoteDescriptors, octaveDotsSitAboveTheDigitOrBelowTheUnderlines)
{
    Database db;
    const QRawFont font(dataFile(QStringLiteral("Melonta.ttf")), 200);
    const qreal unit = font.pixelSize() / 1000.0;
    int checked = 0;
    for (const auto &[code, text] : db.descriptors()) {
        if (!isOctaveNote(code))
            continue;
        const Descriptor d = parseDescriptor(text);
        const GlyphImage g = renderGlyph(font, code);
        const int x = int(font.pixelSize() + g.advance / 2);
        // Above the digit: one run per octave up.
        const auto above = darkRuns(g.image, x, int(g.baseline - 540 * unit), 0);
        EXPECT_EQ(int(above.size()), std::max(0, d.octave)) << std::hex << code;
        // Below the baseline: the underlines first, then one run per octave down.
        const auto below = darkRuns(g.image, x, int(g.baseline + 30 * unit), g.image.height() - 1);
        ASSERT_EQ(int(below.size()), d.durationIndex + std::max(0, -d.octave)) << std::hex << code;
        for (int k = 1; k <= d.durationIndex; ++k) {
            const int centre = int(g.baseline + underlineCentre(k) * unit);
            EXPECT_LE(below[k - 1].first, centre) << std::hex << code;
            EXPECT_GE(below[k - 1].second, centre) << std::hex << code;
        }
        ++checked;
    }
    EXPECT_EQ(checked, 7 * 5 * 7);
}
