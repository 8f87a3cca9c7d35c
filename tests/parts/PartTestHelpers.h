#pragma once
// Builders shared by the part tests: settings with fixed fonts and stored
// anchor modes, and parts placed at a given rectangle.

#include "parts/PartSettings.h"
#include "parts/ScorePart.h"

#include <map>

namespace melonta::testing {

// Part settings with recognisable fonts; installed for the life of the object.
class ScopedPartSettings final : public PartSettings {
public:
    ScopedPartSettings()
    {
        m_note.height = -30;
        m_note.weight = 400;
        m_note.setFaceName(QStringLiteral("Melonta"));
        m_text.height = -24;
        m_text.weight = 700;
        m_text.setFaceName(QStringLiteral("DejaVu Sans"));
        m_previous = PartSettings::install(this);
    }
    ~ScopedPartSettings() override { PartSettings::install(m_previous); }

    LogFont defaultPartNoteFont() const override { return m_note; }
    LogFont defaultPartTextFont() const override { return m_text; }
    int32_t defaultAnchorMode(int32_t kind) const override
    {
        const auto it = modes.find(kind);
        return it == modes.end() ? 6 : it->second;
    }
    void setDefaultAnchorMode(int32_t kind, int32_t mode) override { modes[kind] = mode; }

    std::map<int32_t, int32_t> modes;
    PartSettings *m_previous = nullptr;
    LogFont m_note;
    LogFont m_text;
};

inline ScorePart partAt(int32_t kind, const Box &rect)
{
    ScorePart p = ScorePart::create(kind);
    p.rect = rect;
    return p;
}

} // namespace melonta::testing
