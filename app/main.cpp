#include "app/Batch.h"
#include "app/CommandLine.h"
#include "app/Startup.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    // --help and --version win wherever they stand, before anything is started: no display
    // is needed, and nothing of the batch mode runs.
    for (int i = 1; i < argc; ++i)
        if (IsInfoOption(argv[i]))
            return PrintInfo(argv[i]);
    if (IsBatchCommandLine(argc, argv))
        return RunBatch(argc, argv);
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "zarn: no display found; run it under a virtual one: xvfb-run -a %s\n", argv[0]);
        return 1;
    }
    return RunZarn(argc, argv);
}
