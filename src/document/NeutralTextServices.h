#pragma once
// A complete set of text services that needs nothing from beside the
// program: no attached codes or descriptors, empty keyboard maps, the
// settings a fresh database gives, every face installed, measuring with
// QFontMetrics and a silent beep. Tests, benchmarks and fuzz targets install
// it as their baseline and override the slots they exercise.

#include "document/QtTextMeasurer.h"
#include "document/TextServices.h"

namespace melonta {

class NeutralTextServices final {
public:
    NeutralTextServices() = default;
    NeutralTextServices(const NeutralTextServices &) = delete;
    NeutralTextServices &operator=(const NeutralTextServices &) = delete;

    TextServiceSet set();

private:
    class NoGlyphs final : public GlyphLookup {
    public:
        bool isAttached(uint32_t) const override { return false; }
        QString noteDescriptor(uint16_t) const override { return {}; }
    };
    class NoKeyboardMaps final : public KeyboardMapLookup {
    public:
        uint32_t entry(int, int) const override { return 0; }
    };
    class FreshSettings final : public TextSettings {
    public:
        bool showLineEnds() const override { return true; }
        int lineSpacingPreset() const override { return 0; }
        int lineSpacingValue() const override { return 5; }
        LogFont currentTextFont() const override;
    };
    class AllFontsInstalled final : public FontAvailability {
    public:
        bool isInstalled(const QString &) const override { return true; }
        void reportMissing(const QString &) override { }
        void forgetReported() override { }
    };
    class SilentBeeper final : public Beeper {
    public:
        void beep() override { }
    };

    NoGlyphs m_glyphs;
    NoKeyboardMaps m_maps;
    FreshSettings m_settings;
    AllFontsInstalled m_fonts;
    QtTextMeasurer m_measurer;
    SilentBeeper m_beeper;
};

} // namespace melonta
