#include "parts/PartSettings.h"

#include "document/FontMapping.h"

#include <map>

namespace melonta {

namespace {

// Answers from memory until the application installs its settings store.
class DefaultPartSettings final : public PartSettings {
public:
    LogFont defaultPartNoteFont() const override { return builtInNoteFont(); }
    LogFont defaultPartTextFont() const override { return builtInTextFont(); }
    int32_t defaultAnchorMode(int32_t kind) const override
    {
        const auto it = m_modes.find(kind);
        return it == m_modes.end() ? 6 : it->second;
    }
    void setDefaultAnchorMode(int32_t kind, int32_t mode) override { m_modes[kind] = mode; }

private:
    std::map<int32_t, int32_t> m_modes;
};

DefaultPartSettings &defaultSettings()
{
    static DefaultPartSettings settings;
    return settings;
}

PartSettings *g_installed = nullptr;

LogFont fontOf(const QString &face, int points, int weight, uint8_t pitchAndFamily, uint8_t charSet)
{
    LogFont f;
    f.height = -pointsToUnits(points);
    f.weight = weight;
    f.charSet = charSet;
    f.pitchAndFamily = pitchAndFamily;
    f.setFaceName(face);
    return f;
}

} // namespace

PartSettings &PartSettings::current()
{
    return g_installed ? *g_installed : defaultSettings();
}

void PartSettings::install(PartSettings *settings)
{
    g_installed = settings;
}

LogFont PartSettings::builtInNoteFont()
{
    return fontOf(QStringLiteral("Melonta"), 20, 400, 0x50, 1);
}

LogFont PartSettings::builtInTextFont()
{
    // 134 is the GB2312 character set of the face.
    return fontOf(QStringLiteral("宋体"), 30, 400, 0x02, 134);
}

} // namespace melonta
