#pragma once
// What the paragraph properties sheet edits on the selected cells: line and
// column spacing (layout page) and the playback attributes (play page). On
// opening, each value is the first selected cell's and is marked mixed when
// another examined cell differs; on OK only the values the user left enabled
// are written, to every selected cell, and the edit ends like any other.

#include <array>
#include <cstdint>
#include <vector>

namespace melonta {

class ScoreEditor;
struct ScoreCell;

struct ParagraphSettings {
    enum LayoutField { LinePreset, LineValue, ColumnPreset, ColumnValue, LayoutFieldCount };
    enum PlayField { Channel, Program, Volume, Balance, Tempo, Transpose, PlayFieldCount };

    static constexpr int kLinePresetFixed = 4; // "固定数值": the value field counts
    static constexpr int kColumnPresetFixed = 2;

    // Ranges the play page accepts.
    static constexpr int kMinTempo = 40;
    static constexpr int kMaxTempo = 200;
    static constexpr int kMaxTranspose = 127;

    std::array<int, LayoutFieldCount> layout{};
    std::array<bool, LayoutFieldCount> layoutMixed{};
    std::array<int, PlayFieldCount> play{}; // volume: the low byte of the volume word
    std::array<bool, PlayFieldCount> playMixed{};

    // Values of the first cell; the layout page examines every cell, the
    // play page only the notation cells.
    static ParagraphSettings read(const std::vector<ScoreCell *> &cells);

    // Writes the fields marked in `write` into every cell (volume v as the
    // word v x 257). Answers whether a cell changed.
    bool applyLayout(const std::vector<ScoreCell *> &cells, const std::array<bool, LayoutFieldCount> &write) const;
    bool applyPlay(const std::vector<ScoreCell *> &cells, const std::array<bool, PlayFieldCount> &write) const;

    // Whether a play value lies in its field's range.
    static bool inRange(PlayField field, int value);
    static int minimum(PlayField field);
    static int maximum(PlayField field);

    // The whole command on the editor's selection: writes the marked fields,
    // lays the text out again and ends the edit with an undo step.
    void apply(ScoreEditor &editor, const std::array<bool, LayoutFieldCount> &writeLayout,
               const std::array<bool, PlayFieldCount> &writePlay) const;
};

} // namespace melonta
