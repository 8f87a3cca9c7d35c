#include "app/EditorMain.h"

#include <cstdio>

// Placeholder until the main window exists.

namespace melonta {

int runEditor(int, char **)
{
    std::fputs("melonta: the editor window is not built yet; use --dump IN.mlo or --export OUT IN.mlo\n", stderr);
    return 2;
}

} // namespace melonta
