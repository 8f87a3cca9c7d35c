#pragma once
// The two rules that turn a typed character into the code word a cell
// stores: the translation through the current input mode, and the Tab rule,
// which repeats the "_" entry of the mode the previous note was typed in.

#include <cstdint>

namespace melonta {

class InputState;
class KeyboardMapLookup;
class ScoreText;

// Code word of the narrow separator Shift+Space gives in every mode.
constexpr uint32_t kNarrowSeparatorCode = 0x0019;

// Translates one typed UTF-16 unit. Below 128, in note input, the key's
// entry in the current duration row (127 becomes column 0, which holds 0);
// Shift+Space always gives the narrow separator. At 128 or above (an input
// method's character) note or smart input falls back to normal text input
// and the character passes unchanged.
uint32_t translateTypedCharacter(InputState &state, const KeyboardMapLookup &table, uint32_t character, bool shiftHeld);

// The code word a typed Tab becomes: the key-95 entry of the mode recorded
// in the cell before the caret (mode 0 at the start of the text).
uint32_t tabRuleCodeWord(const ScoreText &text, const KeyboardMapLookup &table);

} // namespace melonta
