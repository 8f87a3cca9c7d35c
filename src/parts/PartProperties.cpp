#include "parts/PartProperties.h"

#include "parts/PartSettings.h"

namespace melonta::PartProperties {

AppearanceControls appearanceControls(const ScorePart &part)
{
    AppearanceControls c;
    // The bits are looked at in a fixed order; later ones override earlier.
    if (part.has(PartStyle::HasSymbolText)) {
        c.textColour = c.textField = c.fontButton = true;
        c.noteButtons = true;
        c.textFieldPoints = 25;
    }
    if (part.has(PartStyle::HasText)) {
        c.textColour = c.textField = c.fontButton = true;
        c.textFieldPoints = 20;
    }
    if (part.has(PartStyle::HasLine))
        c.lineColour = c.lineWidth = true;
    if (part.has(PartStyle::FixedText))
        c.textField = false;
    if (part.has(PartStyle::HasPicture)) {
        c.pictureButton = true;
        c.fontButton = true;
    }
    return c;
}

const QStringList &anchorModeLabels()
{
    static const QStringList labels{
        QStringLiteral("不跟随"),      QStringLiteral("左上方"),      QStringLiteral("正上方"),
        QStringLiteral("右上方"),      QStringLiteral("右前方"),      QStringLiteral("右下方"),
        QStringLiteral("正下方"),      QStringLiteral("左下方"),      QStringLiteral("左后方"),
        QStringLiteral("左下 + 右下"), QStringLiteral("右上 + 右下"),
    };
    return labels;
}

Position positionOf(const ScorePart &part)
{
    const Box &r = part.rect;
    return {r.left - kPageCorner, r.top - kPageCorner, r.width(), r.height()};
}

void setX(ScorePart &part, int32_t x) { part.rect.left = x + kPageCorner; }

void setY(ScorePart &part, int32_t y) { part.rect.top = y + kPageCorner; }

void setWidth(ScorePart &part, int32_t width) { part.rect.right = part.rect.left + width; }

void setHeight(ScorePart &part, int32_t height) { part.rect.bottom = part.rect.top + height; }

bool setLineWidth(ScorePart &part, int32_t lineWidth)
{
    if (lineWidth < 0 || lineWidth > kMaxLineWidth)
        return false;
    part.lineWidth = lineWidth;
    return true;
}

void chooseAnchorMode(ScorePart &part, int32_t mode)
{
    if (mode < 0 || mode >= kAnchorModeCount)
        return;
    part.anchorMode = mode;
    PartSettings::current().setDefaultAnchorMode(part.kind, mode);
}

} // namespace melonta::PartProperties
