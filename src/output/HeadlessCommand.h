#pragma once
// The command line without a window: --dump IN.mlo, --export OUT IN.mlo.

namespace melonta {

bool isHeadlessCommand(int argc, char **argv);
// Runs on Qt's offscreen platform when no display is set; returns the exit
// code (non-zero with one line on stderr for unreadable input).
int runHeadless(int argc, char **argv);

} // namespace melonta
