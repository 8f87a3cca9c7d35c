#pragma once
// The fixed-size form of one cell that the element clipboard carries: every
// attribute of the cell at fixed offsets, so a copied fragment keeps its
// fonts, spacing and playback settings. Keys and layout-only state are not
// carried; pasted cells get new keys.

#include "document/ScoreCell.h"

#include <cstdint>

namespace melonta {

class FlatCellRecord {
public:
    static constexpr int kSize = 2628;
    static constexpr int kTextUnits = 1024; // including the terminating NUL
    static constexpr int kMaxTextLength = kTextUnits - 1;

    // Writes exactly kSize bytes; a longer display text is cut at 1023 units.
    static void write(const ScoreCell &cell, uint8_t *out);
    // Fills every carried field of `cell` from exactly kSize bytes; column
    // and row are ignored, the key is left alone.
    static void read(const uint8_t *in, ScoreCell &cell);
};

} // namespace melonta
