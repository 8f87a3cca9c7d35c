#pragma once
// Turns the notation cells of a score into the playback schedule: each
// notation cell's glyph is looked up in the note-descriptor table, the
// cell's playback attributes are copied in, and chord (36752) and grace
// (946) parts attached to the cell add their notes before the cell's own.
// Runs on the user interface thread; the result is an immutable schedule.

#include "midi/MidiSchedule.h"

namespace melonta {

class CMelontaDoc;
class GlyphLookup;
class ScoreText;

namespace ScoreToMidi {

constexpr int32_t kChordPartKind = 36752; // 0x8F90: notes sounding with the cell
constexpr int32_t kGracePartKind = 946; // 0x3B2: notes played before the cell

// Cell range [first, last] (both included) of the text, clamped to the text.
struct CellRange {
    int first = 0;
    int last = -1; // below first: empty
};

// Every cell of the text.
CellRange allCells(const ScoreText &text);
// The cells from the lower to the higher of caret and anchor, both included
// (the last one clamped to the text).
CellRange selectedCells(const ScoreText &text);

// Adds the events of the cells in range to the builder. Uses the cells'
// attached-part lists as they are.
void collect(const ScoreText &text, CellRange range, const GlyphLookup &glyphs, ScheduleBuilder &builder);

// The whole conversion on a document: parts are attached to their cells
// anew, the range collected and the closing rests appended.
MidiSchedule buildSchedule(CMelontaDoc &document, CellRange range, const GlyphLookup &glyphs);

} // namespace ScoreToMidi
} // namespace melonta
