#pragma once
// The glyph codes the new-score wizard writes into its key and tempo lines,
// and the reading of such a line (as glyphs, or as plain text such as
// "1=bE  3/4") back into key, time and tempo.

#include "exchange/ExchangeScore.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace melonta::exchange {

namespace WizardGlyph {
constexpr int32_t LinePartKind = 0x8F0E; // the part kind of both lines
constexpr char16_t One = 0x8F0E; // the "1" of "1="
constexpr char16_t Equals = 0x8F0F;
constexpr char16_t Flat = 0x8F11;
constexpr char16_t Sharp = 0x8F12;
constexpr char16_t FirstKeyLetter = 0x8D11; // C D E F G A B
constexpr char16_t FirstTimeSignature = 0x8CFF; // in the order of timeSignatureList()
constexpr char16_t FirstTempoNote = 0x8F0A; // half, quarter, eighth, dotted quarter
constexpr char16_t FirstDigit = 0x8B00;
} // namespace WizardGlyph

// "2/2", "3/2", "2/4", "3/4", "4/4", "5/4", "6/4", "3/8", "6/8", "9/8", "12/8".
const std::vector<TimeSignature> &wizardTimeSignatures();
// Index into wizardTimeSignatures(), or -1.
int wizardTimeIndex(const TimeSignature &time);

struct LineReading {
    std::optional<Key> key;
    std::optional<TimeSignature> time;
    std::optional<TempoMark> tempo;
};

// Reads a key or tempo line, in wizard glyphs or as text.
LineReading readSignatureLine(const QString &text);

} // namespace melonta::exchange
