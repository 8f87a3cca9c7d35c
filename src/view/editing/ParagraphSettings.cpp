#include "view/editing/ParagraphSettings.h"

#include "document/ScoreCell.h"
#include "document/ScoreText.h"
#include "view/editing/ScoreEditor.h"

#include <algorithm>

namespace melonta {
namespace {

std::array<int, ParagraphSettings::LayoutFieldCount> layoutOf(const ScoreCell &c)
{
    return {c.lineSpacingPreset, c.lineSpacingValue, c.columnSpacingPreset, c.columnSpacingValue};
}

std::array<int, ParagraphSettings::PlayFieldCount> playOf(const ScoreCell &c)
{
    return {c.channel, c.program, c.volume & 0xFF, c.balance, c.tempo, c.transpose};
}

} // namespace

ParagraphSettings ParagraphSettings::read(const std::vector<ScoreCell *> &cells)
{
    ParagraphSettings s;
    if (cells.empty())
        return s;
    s.layout = layoutOf(*cells.front());
    s.play = playOf(*cells.front());
    for (const ScoreCell *cell : cells) {
        const auto layout = layoutOf(*cell);
        for (int f = 0; f < LayoutFieldCount; ++f)
            s.layoutMixed[f] = s.layoutMixed[f] || layout[f] != s.layout[f];
        if (!cell->isNotation())
            continue; // text cells do not take part in playback
        const auto play = playOf(*cell);
        for (int f = 0; f < PlayFieldCount; ++f)
            s.playMixed[f] = s.playMixed[f] || play[f] != s.play[f];
    }
    return s;
}

bool ParagraphSettings::applyLayout(const std::vector<ScoreCell *> &cells,
                                    const std::array<bool, LayoutFieldCount> &write) const
{
    bool changed = false;
    for (ScoreCell *cell : cells) {
        const auto before = layoutOf(*cell);
        if (write[LinePreset])
            cell->lineSpacingPreset = layout[LinePreset];
        if (write[LineValue])
            cell->lineSpacingValue = layout[LineValue];
        if (write[ColumnPreset])
            cell->columnSpacingPreset = layout[ColumnPreset];
        if (write[ColumnValue])
            cell->columnSpacingValue = layout[ColumnValue];
        changed = changed || layoutOf(*cell) != before;
    }
    return changed;
}

int ParagraphSettings::minimum(PlayField field)
{
    switch (field) {
    case Tempo:
        return kMinTempo;
    case Transpose:
        return -kMaxTranspose;
    default:
        return 0;
    }
}

int ParagraphSettings::maximum(PlayField field)
{
    switch (field) {
    case Channel:
        return 15;
    case Tempo:
        return kMaxTempo;
    case Transpose:
        return kMaxTranspose;
    default:
        return 127;
    }
}

bool ParagraphSettings::inRange(PlayField field, int value)
{
    return value >= minimum(field) && value <= maximum(field);
}

bool ParagraphSettings::applyPlay(const std::vector<ScoreCell *> &cells,
                                  const std::array<bool, PlayFieldCount> &write) const
{
    // Out-of-range values never reach the cells (the sheet refuses them
    // first); clamping keeps the cell fields meaningful regardless.
    const auto value = [this](PlayField f) { return std::clamp(play[f], minimum(f), maximum(f)); };
    bool changed = false;
    for (ScoreCell *cell : cells) {
        const auto before = playOf(*cell);
        const uint16_t volumeBefore = cell->volume;
        if (write[Channel])
            cell->channel = static_cast<uint8_t>(value(Channel));
        if (write[Program])
            cell->program = static_cast<uint8_t>(value(Program));
        if (write[Volume])
            cell->volume = static_cast<uint16_t>(value(Volume) * 257);
        if (write[Balance])
            cell->balance = static_cast<uint8_t>(value(Balance));
        if (write[Tempo])
            cell->tempo = static_cast<uint8_t>(value(Tempo));
        if (write[Transpose])
            cell->transpose = static_cast<int8_t>(value(Transpose));
        changed = changed || playOf(*cell) != before || cell->volume != volumeBefore;
    }
    return changed;
}

void ParagraphSettings::apply(ScoreEditor &editor, const std::array<bool, LayoutFieldCount> &writeLayout,
                              const std::array<bool, PlayFieldCount> &writePlay) const
{
    ScoreText &text = editor.text();
    const std::vector<ScoreCell *> cells = text.selectedCells();
    applyLayout(cells, writeLayout);
    applyPlay(cells, writePlay);
    text.relayout();
    editor.finishEdit(text.pageCount(), true);
}

} // namespace melonta
