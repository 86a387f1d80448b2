#include "support/ClosingProcess.h"

#include "support/HeldFile.h"

namespace kelvamor {

// Closing the last handle of a file does not wait for its clusters to be freed on Windows' file
// systems: the caller closes it.
std::unique_ptr<HeldFile> ClosingProcess::hand(std::unique_ptr<HeldFile> file) noexcept {
    return file;
}

} // namespace kelvamor
