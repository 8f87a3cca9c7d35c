#include "document/TextServices.h"

#include <QtGlobal>
#include <stdexcept>

namespace melonta {
namespace {

struct Registry {
    TextServiceSet baseline;
    TextServiceSet overrides;
};

Registry &registry()
{
    static Registry r;
    return r;
}

template <typename T> T &serviceOrStop(T *override, T *baseline, const char *name)
{
    if (override)
        return *override;
    if (!baseline)
        qFatal("melonta: the %s service was asked for before the program installed its services", name);
    return *baseline;
}

} // namespace

QStringList TextServiceSet::missing() const
{
    QStringList names;
    if (!glyphs)
        names << QStringLiteral("glyph lookup");
    if (!keyboardMaps)
        names << QStringLiteral("keyboard maps");
    if (!settings)
        names << QStringLiteral("text settings");
    if (!fonts)
        names << QStringLiteral("font availability");
    if (!measurer)
        names << QStringLiteral("text measurer");
    if (!beeper)
        names << QStringLiteral("beeper");
    return names;
}

const GlyphLookup &TextServices::glyphs()
{
    const Registry &r = registry();
    return serviceOrStop(r.overrides.glyphs, r.baseline.glyphs, "glyph lookup");
}

const KeyboardMapLookup &TextServices::keyboardMaps()
{
    const Registry &r = registry();
    return serviceOrStop(r.overrides.keyboardMaps, r.baseline.keyboardMaps, "keyboard maps");
}

const TextSettings &TextServices::settings()
{
    const Registry &r = registry();
    return serviceOrStop(r.overrides.settings, r.baseline.settings, "text settings");
}

FontAvailability &TextServices::fonts()
{
    const Registry &r = registry();
    return serviceOrStop(r.overrides.fonts, r.baseline.fonts, "font availability");
}

const TextMeasurer &TextServices::measurer()
{
    const Registry &r = registry();
    return serviceOrStop(r.overrides.measurer, r.baseline.measurer, "text measurer");
}

Beeper &TextServices::beeper()
{
    const Registry &r = registry();
    return serviceOrStop(r.overrides.beeper, r.baseline.beeper, "beeper");
}

TextServiceSet TextServices::installBaseline(const TextServiceSet &set)
{
    const QStringList missing = set.missing();
    if (!missing.isEmpty())
        throw std::invalid_argument("text services not installed: " + missing.join(QStringLiteral(", ")).toStdString());
    Registry &r = registry();
    const TextServiceSet previous = r.baseline;
    r.baseline = set;
    r.overrides = TextServiceSet{};
    return previous;
}

void TextServices::restoreBaseline(const TextServiceSet &previous)
{
    Registry &r = registry();
    r.baseline = previous;
    r.overrides = TextServiceSet{};
}

bool TextServices::hasBaseline() { return registry().baseline.missing().isEmpty(); }

void TextServices::setGlyphs(const GlyphLookup *g) { registry().overrides.glyphs = g; }
void TextServices::setKeyboardMaps(const KeyboardMapLookup *m) { registry().overrides.keyboardMaps = m; }
void TextServices::setSettings(const TextSettings *s) { registry().overrides.settings = s; }
void TextServices::setFonts(FontAvailability *f) { registry().overrides.fonts = f; }
void TextServices::setMeasurer(const TextMeasurer *m) { registry().overrides.measurer = m; }
void TextServices::setBeeper(Beeper *b) { registry().overrides.beeper = b; }

} // namespace melonta
