#pragma once
// Reads a jianpu score into the exchange form: every notation cell with a
// note descriptor, routed by its MIDI channel into one part per channel;
// bar lines and repeat signs into measures; the text rows under a row of
// notes into lyrics, one syllable per note in order; the key, time and
// tempo lines and the title block from the page parts.

#include "exchange/ExchangeScore.h"

namespace melonta {

class CMelontaDoc;

namespace exchange {

class JianpuGlyphs;

// Reads `document` (its parts are attached to their cells anew).
Score readJianpu(CMelontaDoc &document, const JianpuGlyphs &glyphs);

// Splits a row of lyrics into syllables, each with the position of its
// first character: each Chinese character is one, other words are separated
// by spaces and a trailing "-" joins a syllable to the next.
std::vector<std::pair<int, Lyric>> splitSyllables(const QString &row);

} // namespace exchange
} // namespace melonta
