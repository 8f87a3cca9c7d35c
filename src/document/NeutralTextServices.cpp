#include "document/NeutralTextServices.h"

namespace melonta {

LogFont NeutralTextServices::FreshSettings::currentTextFont() const
{
    LogFont font;
    font.height = -40;
    font.weight = 400;
    font.setFaceName(QStringLiteral("宋体"));
    return font;
}

TextServiceSet NeutralTextServices::set()
{
    return TextServiceSet{&m_glyphs, &m_maps, &m_settings, &m_fonts, &m_measurer, &m_beeper};
}

} // namespace melonta
