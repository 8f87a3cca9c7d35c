#include "parts/PartSettings.h"

#include "document/FontMapping.h"

#include <QtGlobal>

namespace melonta {

namespace {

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
    if (!g_installed)
        qFatal("melonta: part settings were asked for before the program installed its services");
    return *g_installed;
}

PartSettings *PartSettings::install(PartSettings *settings)
{
    PartSettings *previous = g_installed;
    g_installed = settings;
    return previous;
}

int32_t InMemoryPartSettings::defaultAnchorMode(int32_t kind) const
{
    const auto it = m_modes.find(kind);
    return it == m_modes.end() ? 6 : it->second;
}

void InMemoryPartSettings::setDefaultAnchorMode(int32_t kind, int32_t mode) { m_modes[kind] = mode; }

LogFont PartSettings::builtInNoteFont() { return fontOf(QStringLiteral("Melonta"), 20, 400, 0x50, 1); }

LogFont PartSettings::builtInTextFont()
{
    // 134 is the GB2312 character set of the face.
    return fontOf(QStringLiteral("宋体"), 30, 400, 0x02, 134);
}

} // namespace melonta
