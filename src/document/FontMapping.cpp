#include "document/FontMapping.h"

#include <algorithm>

namespace melonta {

QFont toQFont(const LogFont &font)
{
    QFont q(font.faceName());
    const int size = font.height < 0 ? -font.height : font.height;
    q.setPixelSize(size > 0 ? size : 1);
    if (font.weight > 0)
        q.setWeight(static_cast<QFont::Weight>(std::clamp<int>(font.weight, 1, 1000)));
    q.setItalic(font.italic != 0);
    q.setUnderline(font.underline != 0);
    q.setStrikeOut(font.strikeOut != 0);
    q.setHintingPreference(QFont::PreferNoHinting);
    if (isNotationFace(font))
        q.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging | QFont::PreferAntialias));
    return q;
}

} // namespace melonta
