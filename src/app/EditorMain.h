#pragma once
// Starts the editor: application object, main window, event loop.

namespace melonta {

int runEditor(int argc, char **argv);

} // namespace melonta
