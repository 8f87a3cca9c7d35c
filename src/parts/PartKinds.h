#pragma once
// The catalogue of part kinds: for a kind code, the capability bits, the
// text, the font family and the line width a new part of that kind starts
// with. Kind codes share their number space with glyph codes, so every code
// the symbol palette hands over names a kind.

#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

namespace melonta {

// Kind codes that the drawing code and other subsystems refer to by name.
namespace PartKind {
constexpr int32_t Empty = 178;
constexpr int32_t OpeningWedge = 179;
constexpr int32_t ClosingWedge = 189;
constexpr int32_t Line = 1026;
constexpr int32_t VoltaLeft = 926;
constexpr int32_t VoltaRight = 927;
constexpr int32_t VoltaBoth = 928;
constexpr int32_t TupletArch = 954;
constexpr int32_t Arch = 955;
constexpr int32_t BoxedText = 956;
constexpr int32_t CircledText = 957;
constexpr int32_t Text = 958;
constexpr int32_t Picture = 959;
constexpr int32_t TimeSignature = 961;
constexpr int32_t RisingCurve = 1029;
constexpr int32_t FallingCurve = 1031;
constexpr int32_t GlyphsOverAcute = 946;
constexpr int32_t GlyphsOverGrave = 947;
constexpr int32_t StackedGlyphs = 4095;
constexpr int32_t BracketLeft = 1348;
constexpr int32_t BracketRight = 1353;
constexpr int32_t BraceLeft = 1358;
constexpr int32_t BraceRight = 1359;
constexpr int32_t TallBraceA = 1370;
constexpr int32_t TallBraceB = 1386;
constexpr int32_t FilledTupletArch = 36736;
constexpr int32_t FilledArch = 36737;
constexpr int32_t FilledRising = 36738;
constexpr int32_t FilledFalling = 36739;
constexpr int32_t FlatTupletBracket = 36740;
constexpr int32_t FlatBracket = 36741;
constexpr int32_t FlatBracketLeft = 36742;
constexpr int32_t FlatBracketRight = 36743;
constexpr int32_t ThinTupletArch = 36744;
constexpr int32_t ThinArch = 36745;
constexpr int32_t ThinRising = 36746;
constexpr int32_t ThinFalling = 36747;
constexpr int32_t StackedNotes = 36752;
constexpr int32_t NoteRow = 36753;
constexpr int32_t VerticalText = 36754;
constexpr int32_t PlainText = 36755;
} // namespace PartKind

// How a new part of a kind starts out.
struct PartKindInfo {
    uint32_t capabilityBits = 0; // HasLine .. FixedText, plus Vertical where the kind is vertical
    QString initialText;
    bool usesNoteFont = true; // false: the default part text font
    int32_t lineWidth = 2;
};

// The catalogue entry of a kind; only the low 16 bits of the code matter.
PartKindInfo partKindInfo(int32_t kind);

// Every kind the catalogue names explicitly, in ascending order; other codes
// are single-glyph symbol parts.
const std::vector<int32_t> &catalogueKinds();

// Name of the settings value that remembers a kind's default anchor mode:
// "BOX" and the code as eight upper-case hexadecimal digits.
QString anchorModeSettingName(int32_t kind);

// The default anchor modes written on the very first run of the program,
// as (kind, mode) pairs.
const std::vector<std::pair<int32_t, int32_t>> &firstRunAnchorModes();

} // namespace melonta
