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
                return -1;   // a gap in the stack of underlines
            ++count;
        }
    }
    return count;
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
