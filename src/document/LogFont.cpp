#include "document/LogFont.h"

#include "document/ByteOrder.h"

#include <algorithm>

namespace melonta {

QString LogFont::faceName() const
{
    int length = 0;
    while (length < kFaceLength && face[length] != 0)
        ++length;
    return QString(reinterpret_cast<const QChar *>(face.data()), length);
}

void LogFont::setFaceName(const QString &name)
{
    face.fill(0);
    const int length = std::min<int>(name.size(), kFaceLength - 1);
    for (int i = 0; i < length; ++i)
        face[i] = name.at(i).unicode();
}

LogFont LogFont::notationDefault()
{
    LogFont font;
    font.height = -32;
    font.weight = 500;
    font.pitchAndFamily = 0x50;
    font.setFaceName(QStringLiteral("Melonta"));
    return font;
}

void LogFont::writeTo(uint8_t *out) const
{
    putLE<int32_t>(out + 0, height);
    putLE<int32_t>(out + 4, width);
    putLE<int32_t>(out + 8, escapement);
    putLE<int32_t>(out + 12, orientation);
    putLE<int32_t>(out + 16, weight);
    out[20] = italic;
    out[21] = underline;
    out[22] = strikeOut;
    out[23] = charSet;
    out[24] = outPrecision;
    out[25] = clipPrecision;
    out[26] = quality;
    out[27] = pitchAndFamily;
    for (int i = 0; i < kFaceLength; ++i)
        putLE<uint16_t>(out + 28 + 2 * i, face[i]);
}

LogFont LogFont::readFrom(const uint8_t *in)
{
    LogFont font;
    font.height = getLE<int32_t>(in + 0);
    font.width = getLE<int32_t>(in + 4);
    font.escapement = getLE<int32_t>(in + 8);
    font.orientation = getLE<int32_t>(in + 12);
    font.weight = getLE<int32_t>(in + 16);
    font.italic = in[20];
    font.underline = in[21];
    font.strikeOut = in[22];
    font.charSet = in[23];
    font.outPrecision = in[24];
    font.clipPrecision = in[25];
    font.quality = in[26];
    font.pitchAndFamily = in[27];
    for (int i = 0; i < kFaceLength; ++i)
        font.face[i] = getLE<uint16_t>(in + 28 + 2 * i);
    return font;
}

bool isNotationFace(const QString &face) { return face.size() >= 4 && face.at(0) == u'M' && face.at(3) == u'o'; }

bool isNotationFace(const LogFont &font)
{
    return font.face[0] == u'M' && font.face[1] != 0 && font.face[2] != 0 && font.face[3] == u'o';
}

} // namespace melonta
