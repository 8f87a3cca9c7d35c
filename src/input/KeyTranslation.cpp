#include "input/KeyTranslation.h"

#include "document/ScoreText.h"
#include "document/TextServices.h"
#include "input/InputState.h"
#include "input/KeyTranslationTable.h"

namespace melonta {

uint32_t translateTypedCharacter(InputState &state, const KeyboardMapLookup &table, uint32_t character, bool shiftHeld)
{
    if (character < 128) {
        const int key = static_cast<int>(character % 127);
        uint32_t result = character;
        if (state.noteInput())
            result = table.entry(state.durationIndex(), key);
        if (shiftHeld && key == ' ')
            result = kNarrowSeparatorCode;
        return result;
    }
    if (state.noteInput() || state.smartInput())
        state.selectNormalText();
    return character;
}

uint32_t tabRuleCodeWord(const ScoreText &text, const KeyboardMapLookup &table)
{
    const int caret = text.caret();
    const int mode = caret > 0 ? inputModeOf(text.cell(caret - 1).codeWord) : 0;
    return table.entry(mode, KeyTranslationTable::kTabKey);
}

} // namespace melonta
