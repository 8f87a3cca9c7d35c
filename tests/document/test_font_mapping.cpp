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

// Results are kept per font and text: asking again gives the same size,
// adds nothing to the cache, and agrees with a measurer that has seen
// nothing yet.
TEST_F(FontMappingTest, repeatedMeasurementsComeFromTheCacheAndAgreeWithFreshOnes)
{
    QtTextMeasurer measurer;
    const LogFont fonts[]
        = {record(QStringLiteral("Melonta"), -20), record(QStringLiteral("Melonta"), -37),
           record(QStringLiteral("DejaVu Sans"), -20), record(QStringLiteral("DejaVu Sans"), 40, 700)};
    const QString texts[] = {QStringLiteral("1"), QStringLiteral("11"), QString(QChar(13)), QStringLiteral("ab c")};
    for (int round = 0; round < 3; ++round) {
        for (const LogFont &font : fonts) {
            for (const QString &text : texts) {
                SCOPED_TRACE(
                    (font.faceName() + QLatin1Char(' ') + QString::number(font.height) + QLatin1Char(' ') + text)
                        .toStdString());
                const QtTextMeasurer fresh;
                EXPECT_EQ(measurer.measure(font, text), fresh.measure(font, text));
                EXPECT_EQ(measurer.averageCharWidth(font), fresh.averageCharWidth(font));
            }
        }
        EXPECT_EQ(measurer.cachedFontCount(), 4);
        EXPECT_EQ(measurer.cachedTextCount(), 16);
    }
}

// A font added to or removed from the application changes what a face
// measures; results from before the change are not used after it.
TEST_F(FontMappingTest, changingTheFontDatabaseForgetsMeasurements)
{
    const QString path = QStringLiteral(MELONTA_TEST_DATA_DIR "/render-font/render-test.ttf");
    const int second = QFontDatabase::addApplicationFont(path);
    ASSERT_GE(second, 0);
    QtTextMeasurer measurer;
    const LogFont font = record(QStringLiteral("Melonta"), -20);
    ASSERT_EQ(measurer.measure(font, QStringLiteral("1")), QSize(20, 20));
    ASSERT_EQ(measurer.measure(font, QStringLiteral("11")), QSize(40, 20));
    ASSERT_EQ(measurer.cachedTextCount(), 2);
    // The fixture's registration of the same file stays, so the face still
    // measures the same; what was stored before the change is gone.
    ASSERT_TRUE(QFontDatabase::removeApplicationFont(second));
    EXPECT_EQ(measurer.measure(font, QStringLiteral("1")), QSize(20, 20));
    EXPECT_EQ(measurer.cachedTextCount(), 1);
}

} // namespace
} // namespace melonta
