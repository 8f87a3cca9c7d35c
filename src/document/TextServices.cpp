#include "document/TextServices.h"

#include "document/QtTextMeasurer.h"

namespace melonta {
namespace {

class NoGlyphs final : public GlyphLookup {
public:
    bool isAttached(uint32_t) const override { return false; }
    QString noteDescriptor(uint16_t) const override { return {}; }
};

class NoKeyboardMaps final : public KeyboardMapLookup {
public:
    uint32_t entry(int, int) const override { return 0; }
};

class DefaultSettings final : public TextSettings {
public:
    bool showLineEnds() const override { return true; }
    int lineSpacingPreset() const override { return 0; }
    int lineSpacingValue() const override { return 5; }
    bool smartInput() const override { return false; }
    LogFont currentTextFont() const override
    {
        LogFont font;
        font.height = -40;
        font.weight = 400;
        font.setFaceName(QStringLiteral("宋体"));
        return font;
    }
};

class AllFontsInstalled final : public FontAvailability {
public:
    bool isInstalled(const QString &) const override { return true; }
    void reportMissing(const QString &) override {}
    void forgetReported() override {}
};

class SilentBeeper final : public Beeper {
public:
    void beep() override {}
};

struct Registry {
    NoGlyphs defaultGlyphs;
    NoKeyboardMaps defaultMaps;
    DefaultSettings defaultSettings;
    AllFontsInstalled defaultFonts;
    QtTextMeasurer defaultMeasurer;
    SilentBeeper defaultBeeper;

    const GlyphLookup *glyphs = &defaultGlyphs;
    const KeyboardMapLookup *maps = &defaultMaps;
    const TextSettings *settings = &defaultSettings;
    FontAvailability *fonts = &defaultFonts;
    const TextMeasurer *measurer = &defaultMeasurer;
    Beeper *beeper = &defaultBeeper;
};

Registry &registry()
{
    static Registry r;
    return r;
}

} // namespace

const GlyphLookup &TextServices::glyphs() { return *registry().glyphs; }
const KeyboardMapLookup &TextServices::keyboardMaps() { return *registry().maps; }
const TextSettings &TextServices::settings() { return *registry().settings; }
FontAvailability &TextServices::fonts() { return *registry().fonts; }
const TextMeasurer &TextServices::measurer() { return *registry().measurer; }
Beeper &TextServices::beeper() { return *registry().beeper; }

void TextServices::setGlyphs(const GlyphLookup *g) { registry().glyphs = g ? g : &registry().defaultGlyphs; }
void TextServices::setKeyboardMaps(const KeyboardMapLookup *m) { registry().maps = m ? m : &registry().defaultMaps; }
void TextServices::setSettings(const TextSettings *s) { registry().settings = s ? s : &registry().defaultSettings; }
void TextServices::setFonts(FontAvailability *f) { registry().fonts = f ? f : &registry().defaultFonts; }
void TextServices::setMeasurer(const TextMeasurer *m) { registry().measurer = m ? m : &registry().defaultMeasurer; }
void TextServices::setBeeper(Beeper *b) { registry().beeper = b ? b : &registry().defaultBeeper; }

} // namespace melonta
