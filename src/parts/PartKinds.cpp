#include "parts/PartKinds.h"

#include "parts/PartStyle.h"

#include <algorithm>

namespace melonta {

namespace {

using namespace PartStyle;

QString chars(std::initializer_list<char16_t> units)
{
    QString s;
    for (char16_t u : units)
        s.append(QChar(u));
    return s;
}

} // namespace

PartKindInfo partKindInfo(int32_t kind)
{
    const int32_t code = kind & 0xFFFF;
    PartKindInfo info;
    switch (code) {
    case 179:
    case 189:
    case 1026:
    case 955:
    case 1029:
    case 1031:
    case 36737:
    case 36738:
    case 36739:
    case 36741:
    case 36742:
    case 36743:
    case 36745:
    case 36746:
    case 36747:
        info.capabilityBits = HasLine;
        break;
    case 926:
    case 927:
    case 928:
        info = {HasLine | HasText, QStringLiteral(" 1."), false, 2};
        break;
    case 954:
    case 36736:
    case 36740:
    case 36744:
        info = {HasLine | HasText, QStringLiteral(" 3 "), false, 2};
        break;
    case 956:
    case 957:
        info = {HasLine | HasText, QString(), false, 2};
        break;
    case 961:
        info = {HasLine | HasText, QStringLiteral("3/4"), false, 2};
        break;
    case 958:
    case 36755:
        info = {HasText, QStringLiteral("文字"), false, 2};
        break;
    case 36754:
        info = {HasText | Vertical, QStringLiteral("文字"), false, 2};
        break;
    case 959:
        info = {HasPicture | FixedText, QStringLiteral("C:\\PIC01.jpg"), false, 2};
        break;
    case 946:
    case 947:
        info = {HasSymbolText, chars({0x4201, 0x4202}), true, 2};
        break;
    case 4095:
        info = {HasSymbolText, chars({0x4002, 0x4003}), true, 2};
        break;
    case 36752:
        info = {HasSymbolText | Vertical, chars({0x9001, 0x9002, 0x9003}), true, 2};
        break;
    case 36753:
        info = {HasSymbolText, chars({0x9001, 0x9102, 0x9103}), true, 2};
        break;
    case 1348:
    case 1353:
    case 1358:
    case 1359:
    case 1370:
    case 1386:
        info = {HasLine | HasSymbolText | FixedText, chars({static_cast<char16_t>(code)}), true, 8};
        break;
    default:
        info = {HasSymbolText, chars({static_cast<char16_t>(code)}), true, 2};
        break;
    }
    return info;
}

const std::vector<int32_t> &catalogueKinds()
{
    static const std::vector<int32_t> kinds = [] {
        std::vector<int32_t> k
            = {178,   179,   189,   1026,  926,   927,   928,   954,   955,   956,   957,   958,   959,   961,
               1029,  1031,  946,   947,   4095,  1348,  1353,  1358,  1359,  1370,  1386,  36736, 36737, 36738,
               36739, 36740, 36741, 36742, 36743, 36744, 36745, 36746, 36747, 36752, 36753, 36754, 36755};
        std::sort(k.begin(), k.end());
        return k;
    }();
    return kinds;
}

QString anchorModeSettingName(int32_t kind)
{
    return QStringLiteral("BOX%1").arg(static_cast<uint32_t>(kind), 8, 16, QLatin1Char('0')).toUpper();
}

const std::vector<std::pair<int32_t, int32_t>> &firstRunAnchorModes()
{
    static const std::vector<std::pair<int32_t, int32_t>> modes = [] {
        std::vector<std::pair<int32_t, int32_t>> m = {
            {0x00BE, 6}, {0x039E, 7}, {0x039F, 5}, {0x03A0, 7}, {0x03AA, 6}, {0x03AC, 6}, {0x03B1, 6}, {0x03B2, 5},
            {0x03B3, 7}, {0x03B4, 4}, {0x03B5, 4}, {0x03B9, 6}, {0x03BA, 7}, {0x03BB, 7}, {0x03BE, 7}, {0x03C2, 6},
            {0x03C3, 6}, {0x0405, 7}, {0x0407, 5}, {0x0544, 3}, {0x0546, 6}, {0x8F90, 6}, {0x8F91, 6},
        };
        for (int32_t k = 0x8F80; k <= 0x8F8B; ++k)
            m.emplace_back(k, 7);
        return m;
    }();
    return modes;
}

} // namespace melonta
