#pragma once
// What a glyph means musically, read from the short descriptor string the
// glyph tables give for its code: [0] symbol, [1] octave code, [2] duration
// code. Playback turns these fields into note events; the layout only needs
// the duration index (the number of underlines of the glyph).

#include <QStringView>
#include <cstdint>

namespace melonta {

struct NoteDescriptor {
    static constexpr int kTicksPerQuarter = 96;

    char16_t symbol = 0; // '0' rest, '1'..'7' degrees, '-', '.', '#', 'b' ...
    int8_t octave = 0; // -3 .. +3
    int32_t duration = 0; // ticks
    int32_t durationIndex = 0;
    int8_t accidental = 0; // +1 sharp, -1 flat
    uint8_t key = 0; // MIDI key for rests and degrees

    // Reads a descriptor into these fields. Fields the descriptor's symbol
    // does not use keep their previous values, so a caller can carry state
    // from one glyph to the next. A descriptor shorter than three characters
    // is no descriptor: nothing changes and false is returned.
    bool apply(QStringView descriptor);

    // The duration index a descriptor gives on its own; 0 for no descriptor.
    static int durationIndexOf(QStringView descriptor);

    // (octave + 5) * 12 + step in 8-bit arithmetic; "1" in octave 0 is 61.
    static uint8_t keyOf(char16_t degree, int8_t octave);
};

} // namespace melonta
