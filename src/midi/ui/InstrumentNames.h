#pragma once
// The 128 General MIDI instruments as the play settings page lists them.

#include <QString>

namespace melonta {

// Name of General MIDI program `program` (0..127); empty outside.
QString instrumentName(int program);

} // namespace melonta
