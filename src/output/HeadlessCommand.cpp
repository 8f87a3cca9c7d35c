#include "output/HeadlessCommand.h"

#include <QByteArray>
#include <cstdio>

// Placeholder until the score file reader exists.

namespace melonta {

bool isHeadlessCommand(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--dump" || arg == "--export")
            return true;
    }
    return false;
}

int runHeadless(int, char **)
{
    std::fputs("melonta: reading score files is not available yet\n", stderr);
    return 2;
}

} // namespace melonta
