#include "document/FlatCellRecord.h"

#include "document/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace melonta {

namespace {

namespace Offset {
constexpr int Reserved = 0;
constexpr int Colour = 4;
constexpr int Box = 8;
constexpr int GlyphBox = 24;
constexpr int Font = 40;
constexpr int Text = 132;
constexpr int CodeWord = 2180;
constexpr int Column = 2184;
constexpr int Row = 2188;
constexpr int Width = 2192;
constexpr int Height = 2196;
constexpr int LineSpacingPreset = 2200;
constexpr int LineSpacingValue = 2204;
constexpr int ColumnSpacingPreset = 2208;
constexpr int ColumnSpacingValue = 2212;
constexpr int TextUnderlines = 2216;
constexpr int Channel = 2220;
constexpr int Program = 2221;
constexpr int Volume = 2222;
constexpr int Balance = 2224;
constexpr int Tempo = 2225;
constexpr int Transpose = 2226;
constexpr int Legacy = 2228;
} // namespace Offset

static_assert(Offset::Legacy + 400 == FlatCellRecord::kSize);
static_assert(Offset::Text + FlatCellRecord::kTextUnits * 2 == Offset::CodeWord);

void putBox(uint8_t *out, const Box &box)
{
    putLE<int32_t>(out, box.left);
    putLE<int32_t>(out + 4, box.top);
    putLE<int32_t>(out + 8, box.right);
    putLE<int32_t>(out + 12, box.bottom);
}

Box getBox(const uint8_t *in)
{
    return {getLE<int32_t>(in), getLE<int32_t>(in + 4), getLE<int32_t>(in + 8), getLE<int32_t>(in + 12)};
}

} // namespace

void FlatCellRecord::write(const ScoreCell &cell, uint8_t *out)
{
    std::memset(out, 0, kSize);
    putLE<int32_t>(out + Offset::Reserved, cell.reserved);
    putLE<uint32_t>(out + Offset::Colour, cell.colour);
    putBox(out + Offset::Box, cell.box);
    putBox(out + Offset::GlyphBox, cell.glyphBox);
    cell.font.writeTo(out + Offset::Font);
    const int units = std::min<int>(static_cast<int>(cell.displayText.size()), kMaxTextLength);
    for (int i = 0; i < units; ++i)
        putLE<uint16_t>(out + Offset::Text + 2 * i, cell.displayText.at(i).unicode());
    putLE<uint32_t>(out + Offset::CodeWord, cell.codeWord);
    putLE<int32_t>(out + Offset::Column, cell.column);
    putLE<int32_t>(out + Offset::Row, cell.row);
    putLE<int32_t>(out + Offset::Width, cell.width);
    putLE<int32_t>(out + Offset::Height, cell.height);
    putLE<int32_t>(out + Offset::LineSpacingPreset, cell.lineSpacingPreset);
    putLE<int32_t>(out + Offset::LineSpacingValue, cell.lineSpacingValue);
    putLE<int32_t>(out + Offset::ColumnSpacingPreset, cell.columnSpacingPreset);
    putLE<int32_t>(out + Offset::ColumnSpacingValue, cell.columnSpacingValue);
    putLE<int32_t>(out + Offset::TextUnderlines, cell.textUnderlines);
    out[Offset::Channel] = cell.channel;
    out[Offset::Program] = cell.program;
    putLE<uint16_t>(out + Offset::Volume, cell.volume);
    out[Offset::Balance] = cell.balance;
    out[Offset::Tempo] = cell.tempo;
    out[Offset::Transpose] = static_cast<uint8_t>(cell.transpose);
    for (size_t i = 0; i < cell.legacyValues.size(); ++i)
        putLE<int32_t>(out + Offset::Legacy + 4 * i, cell.legacyValues[i]);
}

void FlatCellRecord::read(const uint8_t *in, ScoreCell &cell)
{
    cell.reserved = getLE<int32_t>(in + Offset::Reserved);
    cell.colour = getLE<uint32_t>(in + Offset::Colour);
    cell.box = getBox(in + Offset::Box);
    cell.glyphBox = getBox(in + Offset::GlyphBox);
    cell.font = LogFont::readFrom(in + Offset::Font);
    // The text ends at its NUL; a record without one is cut at the limit
    // the writer keeps, so the read never leaves the text field.
    QString text;
    for (int i = 0; i < kMaxTextLength; ++i) {
        const uint16_t unit = getLE<uint16_t>(in + Offset::Text + 2 * i);
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    cell.displayText = text;
    cell.codeWord = getLE<uint32_t>(in + Offset::CodeWord);
    cell.width = getLE<int32_t>(in + Offset::Width);
    cell.height = getLE<int32_t>(in + Offset::Height);
    cell.lineSpacingPreset = getLE<int32_t>(in + Offset::LineSpacingPreset);
    cell.lineSpacingValue = getLE<int32_t>(in + Offset::LineSpacingValue);
    cell.columnSpacingPreset = getLE<int32_t>(in + Offset::ColumnSpacingPreset);
    cell.columnSpacingValue = getLE<int32_t>(in + Offset::ColumnSpacingValue);
    cell.textUnderlines = getLE<int32_t>(in + Offset::TextUnderlines);
    cell.channel = in[Offset::Channel];
    cell.program = in[Offset::Program];
    cell.volume = getLE<uint16_t>(in + Offset::Volume);
    cell.balance = in[Offset::Balance];
    cell.tempo = in[Offset::Tempo];
    cell.transpose = static_cast<int8_t>(in[Offset::Transpose]);
    for (size_t i = 0; i < cell.legacyValues.size(); ++i)
        cell.legacyValues[i] = getLE<int32_t>(in + Offset::Legacy + 4 * i);
}

} // namespace melonta
