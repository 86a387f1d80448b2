#pragma once

#include "compaction/FileResult.h"

#include <functional>

namespace kelvamor {

// What the caller does during a run. Both may be left empty.
struct ScanHooks {
    // After every file and every folder of both passes: show the counts, keep the user interface
    // alive. Stop requests made here are honoured right after it returns.
    std::function<void()> ShowResult;
    // After every file of the work pass, with what became of it.
    std::function<void(const FileResult&)> FileProcessed;
};
// With more than one job the hooks are called from the worker threads, one call at a time, and
// the state they read is not changed meanwhile.

} // namespace kelvamor
