/*
 * Gives the process's file creation mask, read once and cached. It comes from the Umask line of
 * /proc/self/status, or else from setting umask to 0 and restoring it, a brief change that is safe
 * only while the program has one thread.
 */
#include "support/CreationMask.h"

#include <fstream>
#include <string>

#include <sys/stat.h>

namespace kelvamor {

namespace {

mode_t readCreationMask() {
    // "Umask:\t0022" since Linux 4.7.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("Umask:", 0) == 0) {
            try {
                // The octal digits after the label: "\t0022" gives 022, and only permission bits
                // are kept.
                return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8)) & 0777;
            } catch (const std::exception&) {
                break;
            }
        }
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

mode_t CreationMask() {
    static const mode_t mask = readCreationMask();
    return mask;
}

namespace {

// Read before main(), while the program has one thread.
[[maybe_unused]] const mode_t readAtStartup = CreationMask();

} // namespace

} // namespace kelvamor
