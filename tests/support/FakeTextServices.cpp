#include "FakeTextServices.h"

#include "document/ScoreText.h"

#include <cstdlib>

namespace melonta {

QSize FakeMeasurer::measure(const LogFont &font, const QString &text) const
{
    const bool notation = isNotationFace(font);
    int width = 0;
    for (QChar c : text) {
        auto it = charWidths.find(c.unicode());
        width += it != charWidths.end() ? it->second : (notation ? notationWidth : textWidth);
    }
    const int height = font.height != 0 ? std::abs(font.height) : defaultHeight;
    return QSize(width, height);
}

QString FakeGlyphs::noteDescriptor(uint16_t glyphCode) const
{
    auto it = descriptors.find(glyphCode);
    return it != descriptors.end() ? it->second : QString();
}

uint32_t FakeKeyboardMaps::entry(int mode, int key) const
{
    auto it = entries.find({mode, key});
    return it != entries.end() ? it->second : 0;
}

FakeSettings::FakeSettings()
{
    textFont.height = -20;
    textFont.weight = 400;
    textFont.setFaceName(QStringLiteral("宋体"));
}

void FakeFonts::reportMissing(const QString &face)
{
    reportCalls << face;
    if (!reported.contains(face))
        reported << face;
}

void FakeFonts::forgetReported()
{
    ++forgetCount;
    reported.clear();
}

FakeTextServices::FakeTextServices()
{
    TextServices::setMeasurer(&measurer);
    TextServices::setGlyphs(&glyphs);
    TextServices::setKeyboardMaps(&maps);
    TextServices::setSettings(&settings);
    TextServices::setFonts(&fonts);
    TextServices::setBeeper(&beeper);
    ScoreText::resetRegroupCounters();
}

FakeTextServices::~FakeTextServices()
{
    TextServices::setMeasurer(nullptr);
    TextServices::setGlyphs(nullptr);
    TextServices::setKeyboardMaps(nullptr);
    TextServices::setSettings(nullptr);
    TextServices::setFonts(nullptr);
    TextServices::setBeeper(nullptr);
    ScoreText::resetRegroupCounters();
}

} // namespace melonta
