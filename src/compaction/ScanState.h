#pragma once

#include "compaction/StopRequest.h"

#include <cstdint>
#include <string>

namespace kelvamor {

// The state of one run, shared by the folder scan and the per-file step. The counters keep their
// last values after a run; the next run resets them. A run that was stopped stays stopped: a new
// run needs a new state.
struct ScanState {
    bool IncludeSubfolders = false;
    // Made from outside the run (a Stop button, a signal handler), never taken back: stopping is
    // tested after every file and every folder, giving up by every read and write for a document,
    // on every thread (see StopRequest).
    StopRequest Stop;
    bool Counting = false;          // true during the first (counting) pass
    std::int32_t FilesCounted = 0;  // matching files seen by the counting pass
    std::int32_t FilesExamined = 0; // files handled by the work pass
    std::int32_t CompoundFound = 0; // files of the work pass that carry the signature
    std::int64_t BytesSaved = 0;    // sum of size before minus size after over those files
    // Compact into a temporary storage only and count what would be saved; no document changes.
    bool DryRun = false;
    // Read every new file back and compare it with the original before it replaces anything.
    bool Verify = true;
    // Where each replaced original is kept first, under its path relative to the run's starting
    // folder; empty for no backups.
    std::u16string BackupFolder;
};

// Counts up by one; a counter at its largest value wraps instead of overflowing.
inline void CountOne(std::int32_t& counter) {
    counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1u);
}

} // namespace kelvamor
