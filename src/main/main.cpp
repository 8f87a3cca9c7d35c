// melonta: the editor, or with --dump / --export a converter without a window.
#include "app/EditorMain.h"
#include "output/HeadlessCommand.h"

int main(int argc, char **argv)
{
    if (melonta::isHeadlessCommand(argc, argv))
        return melonta::runHeadless(argc, argv);
    return melonta::runEditor(argc, argv);
}
