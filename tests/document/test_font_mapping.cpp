// From stored font records to Qt fonts and measured sizes: em and cell
// heights, no fallback for notation faces, control-code glyphs measured from
// the font.
#include "document/FontMapping.h"
#include "document/QtTextMeasurer.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <gtest/gtest.h>

namespace melonta {
namespace {

LogFont record(const QString &face, int32_t height, int32_t weight = 400)
{
    LogFont font;
    font.setFaceName(face);
    font.height = height;
    font.weight = weight;
    return font;
}

class FontMappingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const int id
            = QFontDatabase::addApplicationFont(QStringLiteral(MELONTA_TEST_DATA_DIR "/render-font/render-test.ttf"));
        ASSERT_GE(id, 0);
    }
};

TEST_F(FontMappingTest, recordHeightsBecomePixelSizes)
{
    struct Case {
        int32_t height;
        int pixelSize;
    };
    const Case cases[] = {{-32, 32}, {-1, 1}, {0, 16}, {-2000000000, 4000}, {INT32_MIN, 4000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.height);
        EXPECT_EQ(toQFont(record(QStringLiteral("DejaVu Sans"), c.height)).pixelSize(), c.pixelSize);
    }
}

TEST_F(FontMappingTest, positiveHeightIsTheCellHeight)
{
    const QFont font = toQFont(record(QStringLiteral("DejaVu Sans"), 116));
    EXPECT_NEAR(QFontMetricsF(font).height(), 116.0, 1.5);
    EXPECT_LT(font.pixelSize(), 116);
}

TEST_F(FontMappingTest, onlyNotationFacesRefuseFallbackFonts)
{
    const QFont notation = toQFont(record(QStringLiteral("Melonta2"), -20));
    const QFont text = toQFont(record(QStringLiteral("DejaVu Sans"), -20));
    EXPECT_TRUE(notation.styleStrategy() & QFont::NoFontMerging);
    EXPECT_FALSE(text.styleStrategy() & QFont::NoFontMerging);
    EXPECT_EQ(notation.hintingPreference(), QFont::PreferNoHinting);
    EXPECT_EQ(text.hintingPreference(), QFont::PreferNoHinting);
}

TEST_F(FontMappingTest, styleFieldsCarryOver)
{
    LogFont font = record(QStringLiteral("DejaVu Sans"), -20, 700);
    font.italic = 1;
    font.underline = 1;
    font.strikeOut = 1;
    const QFont q = toQFont(font);
    EXPECT_EQ(q.weight(), QFont::Bold);
    EXPECT_TRUE(q.italic());
    EXPECT_TRUE(q.underline());
    EXPECT_TRUE(q.strikeOut());
    EXPECT_EQ(toQFont(record(QStringLiteral("DejaVu Sans"), -20, 0)).weight(), QFont::Normal);
}

TEST_F(FontMappingTest, measuringUsesTheFontsOwnAdvancesAndLineHeight)
{
    // Test font: "1" is one em wide, the line one em high, the line-end
    // glyphs 0.7 em wide.
    QtTextMeasurer measurer;
    const LogFont font = record(QStringLiteral("Melonta"), -20);
    EXPECT_EQ(measurer.measure(font, QStringLiteral("1")), QSize(20, 20));
    EXPECT_EQ(measurer.measure(font, QStringLiteral("11")), QSize(40, 20));
    EXPECT_EQ(measurer.measure(font, QString(QChar(13))), QSize(14, 20));
    EXPECT_EQ(measurer.measure(font, QString(QChar(10))), QSize(14, 20));
    EXPECT_EQ(measurer.measure(record(QStringLiteral("Melonta"), -40), QStringLiteral("1")), QSize(40, 40));
}

} // namespace
} // namespace melonta
