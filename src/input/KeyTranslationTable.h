#pragma once
// Turns a key typed in a note-input mode into the code word of a notation
// glyph: five rows (quarter .. sixty-fourth note) of 127 code words built from
// the stored keyboard map. The text model asks it for re-mapping durations and
// for the Tab rule through KeyboardMapLookup.

#include "document/TextServices.h"

#include <QByteArray>
#include <array>
#include <cstdint>

namespace melonta {

class KeyTranslationTable final : public KeyboardMapLookup {
public:
    static constexpr int kModeCount = 5;
    static constexpr int kKeyCount = 127;
    static constexpr int kBlockBytes = 508; // 127 entries of 4 bytes
    static constexpr int kBlobSize = kModeCount * kBlockBytes; // 2540
    static constexpr int kFirstKey = 32; // keys below are control codes
    static constexpr int kTabKey = 95; // "_": the Tab rule and connectors

    // A table from an empty map: every printable key gives glyph code 0.
    KeyTranslationTable();

    // Rebuilds the whole table from a stored keyboard map. A blob shorter
    // than 2540 bytes fills the leading entries; the rest stay 0. Bytes past
    // 2540 are ignored.
    void loadKeyboardMap(const QByteArray &blob);

    // Code word of row `mode`, column `key`: the key itself below 32, else
    // mode and key in the high half and the map's glyph in the low half.
    // 0 for a mode or key outside the table.
    uint32_t entry(int mode, int key) const override;

private:
    std::array<std::array<uint32_t, kKeyCount>, kModeCount> m_rows{};
};

} // namespace melonta
