/*
 * Prints the version and exits with 0 when asked, exits with 1 when none of the three display
 * variables is set, and otherwise runs the windowed program.
 */
#include "app/ProgramEntry.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (const char* version = kelvamor::VersionRequest(argc, argv)) {
        std::printf("%s\n", version);
        return 0;
    }
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "kelvamor: no display found. Use kelvamor-compact (./run --help) to compact documents "
                             "without a window.\n");
        return 1;
    }
    return kelvamor::RunProgram(argc, argv);
}
