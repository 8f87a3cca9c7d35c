#pragma once
// One glyph of the notation text with everything that travels with it: its
// font, colour, spacing, playback attributes and the layout results. Plain
// data; ScoreText owns cells and keeps their invariants.

#include "document/Box.h"
#include "document/LogFont.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace melonta {

class ScorePart;

// Glyph codes the text model itself gives a meaning.
namespace GlyphCode {
constexpr uint16_t Backspace = 8;
constexpr uint16_t Tab = 9;
constexpr uint16_t DistributedLineEnd = 10;
constexpr uint16_t OldDistributedLineEnd = 11; // what 10 becomes in old files
constexpr uint16_t LineEnd = 13;
constexpr uint16_t NarrowSeparator = 25;
constexpr uint16_t Space = 32;
constexpr uint16_t Dot = 46;
constexpr uint16_t RowHeightless = 0x8EFF;
constexpr uint16_t GroupBreak = 0x8F00;
} // namespace GlyphCode

// Bits of a cell's 32-bit code word.
constexpr uint16_t glyphOf(uint32_t codeWord) { return static_cast<uint16_t>(codeWord & 0xFFFF); }
constexpr int inputKeyOf(uint32_t codeWord) { return static_cast<int>((codeWord >> 16) & 0x7F); }
constexpr int inputModeOf(uint32_t codeWord) { return static_cast<int>((codeWord >> 24) & 0x0F); }

struct ScoreCell {
    int32_t stretched = 0;
    float extraWidth = 0.0f;
    QString connectorText;
    int32_t reserved = 0;
    uint32_t colour = 0;
    Box box{0, 0, 20, 20};
    Box glyphBox{0, 0, 0, 0};
    LogFont font = LogFont::notationDefault();
    QString displayText;
    uint32_t codeWord = 0;
    int32_t column = 0;
    int32_t row = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t page = 0;
    int32_t lineSpacingPreset = 0; // -1: the text's default
    int32_t lineSpacingValue = 0; // millimetres, preset 4
    int32_t columnSpacingPreset = 0; // 0 automatic, 1 align with row above, 2 fixed
    int32_t columnSpacingValue = 0; // millimetres, preset 2
    int32_t key = 0;
    int32_t textUnderlines = 0;
    int32_t attachedFlag = 0;
    uint8_t channel = 0;
    uint8_t program = 0;
    uint16_t volume = 0x7F7F;
    uint8_t balance = 64;
    uint8_t tempo = 120;
    int8_t transpose = 0;
    std::array<int32_t, 100> legacyValues{};
    std::vector<ScorePart *> attachedParts; // not owned, not stored

    uint16_t glyph() const { return glyphOf(codeWord); }
    bool isLineEnd() const { return glyph() == GlyphCode::LineEnd || glyph() == GlyphCode::DistributedLineEnd; }
    bool isNotation() const { return isNotationFace(font); }

    // A new default cell: line spacing from the current settings.
    static ScoreCell makeDefault();
};

} // namespace melonta
