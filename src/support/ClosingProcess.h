#pragma once

#include <cstdint>
#include <memory>

namespace kelvamor {

class HeldFile;

// The last close of a large file that has no name any more frees its blocks, and on a file system
// that discards freed blocks at once (Linux's ext4 mounted with "discard") that close waits for
// the disk: 0.07 s for 200 MB on the machines measured (bench/compaction-bench.sh prints it as the
// removal of such a file), longer than the rest of a large document's replacement after its copy,
// and a wait a program that ends right after (the command line) cannot hide on a thread of its own.
// So such a close is left to a short-lived process of the program's own, which holds a copy of the
// handle and nothing else, and closes it once the program has closed its own copy; the program goes
// on, or ends, without waiting.
class ClosingProcess {
public:
    // Files at least this large go to a closing process; smaller ones free their blocks in about
    // 0.1 ms, less than starting a process costs.
    static constexpr std::uint64_t MinimumSize = std::uint64_t{16} << 20;

    // Hands file's handle to a closing process and closes the program's own copy: null after that.
    // file comes back, still open, when it is smaller than MinimumSize (measured when it was
    // opened), where no process could be started, or where the platform has no use for one (closing
    // a handle does not wait there); the caller then closes it itself. Never raises.
    static std::unique_ptr<HeldFile> hand(std::unique_ptr<HeldFile> file) noexcept;
};

} // namespace kelvamor
