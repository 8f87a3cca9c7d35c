/*
 * Walks a range of score cells and feeds a ScheduleBuilder one NoteEvent per notation cell, filled
 * from the cell's glyph descriptor and its playback attributes. Chord and grace parts attached to
 * a cell are expanded into extra events that are added before the cell's own event. buildSchedule
 * first re-attaches the document's parts to their cells, then collects the range and finishes the
 * builder.
 */
#include "midi/ScoreToMidi.h"

#include "document/ScoreText.h"
#include "document/TextServices.h"
#include "parts/NoteAnchoring.h"
#include "parts/ScorePart.h"
#include "score/CMelontaDoc.h"

#include <algorithm>

namespace melonta::ScoreToMidi {

// An empty text gives {0, -1}, which is an empty range.
CellRange allCells(const ScoreText &text) { return {0, text.cellCount() - 1}; }

CellRange selectedCells(const ScoreText &text)
{
    const int first = std::min(text.caret(), text.anchor());
    // Only the upper end is clamped: with caret 3 and anchor 9 in a 5-cell text, the range is 3 to
    // 4.
    const int last = std::min(std::max(text.caret(), text.anchor()), text.cellCount() - 1);
    return {first, last};
}

void collect(const ScoreText &text, CellRange range, const GlyphLookup &glyphs, ScheduleBuilder &builder)
{
    // Both ends are clamped again, so a range from any source stays inside the text.
    const int first = std::max(range.first, 0);
    const int last = std::min(range.last, text.cellCount() - 1);
    for (int i = first; i <= last; ++i) {
        const ScoreCell &cell = text.cell(i);
        if (!cell.isNotation())
            continue;
        NoteEvent event;
        event.parse(glyphs.noteDescriptor(cell.glyph()));
        event.cell = i;
        event.channel = cell.channel;
        event.program = cell.program;
        event.volume = cell.volume;
        event.balance = cell.balance;
        event.tempo = cell.tempo;
        event.transpose = cell.transpose;

        // A part anchored to the same cell at two points is listed twice;
        // its notes are played once.
        std::vector<const ScorePart *> seen;
        for (const ScorePart *part : cell.attachedParts) {
            // Null entries and repeated parts are skipped; the seen list starts fresh for each
            // cell.
            if (!part || std::find(seen.begin(), seen.end(), part) != seen.end())
                continue;
            seen.push_back(part);
            const int32_t kind = part->kindCode();
            if (kind != kChordPartKind && kind != kGracePartKind)
                continue;
            for (const QChar ch : part->text) {
                NoteEvent extra = event;
                // Each extra event starts as a copy of the cell's event, so it inherits channel,
                // attributes and cell index. Characters without a descriptor are skipped.
                if (!extra.parse(glyphs.noteDescriptor(ch.unicode())))
                    continue;
                if (kind == kChordPartKind)
                    extra.note.duration = 0;
                builder.add(extra);
            }
        }
        builder.add(event);
    }
}

MidiSchedule buildSchedule(CMelontaDoc &document, CellRange range, const GlyphLookup &glyphs)
{
    NoteAnchoring::attachToCells(document.parts(), document.text(), false);
    ScheduleBuilder builder;
    collect(document.text(), range, glyphs, builder);
    return builder.finish();
}

} // namespace melonta::ScoreToMidi
