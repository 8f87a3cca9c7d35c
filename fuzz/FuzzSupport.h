#pragma once
// Text services shared by the fuzz targets: measuring without a font engine
// and a font list with holes in it, so runs stay fast and reach the
// replacement of missing faces.

#include "document/NeutralTextServices.h"
#include "parts/PartSettings.h"

namespace melonta::fuzzing {

// Measuring by character count keeps the run free of font engines.
class CountingMeasurer final : public TextMeasurer {
public:
    QSize measure(const LogFont &font, const QString &text) const override
    {
        return QSize(static_cast<int>(text.size()) * 20, font.height < 0 ? 32 : 20);
    }
    int averageCharWidth(const LogFont &) const override { return 10; }
};

// Pretends faces of odd length are missing, so the replacement path runs.
class HalfTheFonts final : public FontAvailability {
public:
    bool isInstalled(const QString &face) const override { return face.size() % 2 == 0; }
    void reportMissing(const QString &) override { }
    void forgetReported() override { }
};

// Installs both over the neutral services, with in-memory part settings,
// for the rest of the run.
inline void installFuzzTextServices()
{
    static NeutralTextServices neutral;
    static CountingMeasurer measurer;
    static HalfTheFonts fonts;
    static InMemoryPartSettings partSettings;
    TextServiceSet set = neutral.set();
    set.measurer = &measurer;
    set.fonts = &fonts;
    TextServices::installBaseline(set);
    PartSettings::install(&partSettings);
}

} // namespace melonta::fuzzing
