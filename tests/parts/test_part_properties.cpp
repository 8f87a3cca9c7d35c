// The property sheet's rules without a window: which controls a part's
// capabilities open, the position fields moving one edge each, the line
// width range, and the follow mode becoming the kind's default at once.
#include "PartTestHelpers.h"

#include "parts/PartKinds.h"
#include "parts/PartProperties.h"

#include <gtest/gtest.h>

using namespace melonta;
namespace pp = melonta::PartProperties;

TEST(PartProperties, capabilitiesOpenTheirControls)
{
    melonta::testing::ScopedPartSettings settings;
    struct Case {
        int32_t kind;
        bool textField, textColour, font, line, noteButtons, picture;
        int points;
    };
    const Case cases[] = {
        {PartKind::Arch, false, false, false, true, false, false, 0},
        {PartKind::Text, true, true, true, false, false, false, 20},
        {PartKind::TupletArch, true, true, true, true, false, false, 20}, // line and text
        {PartKind::GlyphsOverAcute, true, true, true, false, true, false, 25},
        {PartKind::BracketLeft, false, true, true, true, true, false, 25}, // fixed text
        {PartKind::Picture, false, false, true, false, false, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        const pp::AppearanceControls open = pp::appearanceControls(ScorePart::create(c.kind));
        EXPECT_EQ(open.textField, c.textField);
        EXPECT_EQ(open.textColour, c.textColour);
        EXPECT_EQ(open.fontButton, c.font);
        EXPECT_EQ(open.lineColour, c.line);
        EXPECT_EQ(open.lineWidth, c.line);
        EXPECT_EQ(open.noteButtons, c.noteButtons);
        EXPECT_EQ(open.pictureButton, c.picture);
        EXPECT_EQ(open.textFieldPoints, c.points);
    }
}

TEST(PartProperties, positionFieldsCountFromThePageCornerAndMoveOneEdgeEach)
{
    ScorePart part;
    part.rect = {120, 2420, 200, 2460}; // on the third page of a 1188-unit page
    EXPECT_EQ(pp::positionOf(part).x, 100);
    EXPECT_EQ(pp::positionOf(part).y, 2400);
    EXPECT_EQ(pp::positionOf(part).width, 80);
    EXPECT_EQ(pp::positionOf(part).height, 40);

    pp::setX(part, 150); // the right edge stays: the part narrows
    EXPECT_EQ(part.rect, (Box{170, 2420, 200, 2460}));
    pp::setWidth(part, 80); // measured from the new left edge
    EXPECT_EQ(part.rect, (Box{170, 2420, 250, 2460}));
    pp::setY(part, 2390);
    pp::setHeight(part, 10);
    EXPECT_EQ(part.rect, (Box{170, 2410, 250, 2420}));
}

TEST(PartProperties, lineWidthOutsideTheRangeIsNotStored)
{
    ScorePart part;
    part.lineWidth = 2;
    EXPECT_TRUE(pp::setLineWidth(part, 100));
    EXPECT_EQ(part.lineWidth, 100);
    for (int refused : {101, -1, 2000}) {
        EXPECT_FALSE(pp::setLineWidth(part, refused));
        EXPECT_EQ(part.lineWidth, 100);
    }
    EXPECT_TRUE(pp::setLineWidth(part, 0));
    EXPECT_EQ(part.lineWidth, 0);
}

TEST(PartProperties, choosingAFollowModeMakesItTheKindsDefaultAtOnce)
{
    melonta::testing::ScopedPartSettings settings;
    ScorePart part = ScorePart::create(PartKind::Arch);
    ASSERT_EQ(part.anchorMode, 6);
    pp::chooseAnchorMode(part, 5); // 右下方
    EXPECT_EQ(part.anchorMode, 5);
    EXPECT_EQ(settings.modes.at(PartKind::Arch), 5);
    EXPECT_EQ(ScorePart::create(PartKind::Arch).anchorMode, 5);

    pp::chooseAnchorMode(part, 11); // no such button
    EXPECT_EQ(part.anchorMode, 5);
    EXPECT_EQ(settings.modes.at(PartKind::Arch), 5);
    EXPECT_EQ(pp::anchorModeLabels().size(), pp::kAnchorModeCount);
    EXPECT_EQ(pp::anchorModeLabels().at(5), QStringLiteral("右下方"));
}
