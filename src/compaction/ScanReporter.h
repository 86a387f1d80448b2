#pragma once

#include "compaction/FileResult.h"

namespace kelvamor {

class DocumentBatch;
struct ScanHooks;
struct ScanState;

// What the caller of a run hears of it: every result counted into the run's state (the counts the
// hooks read) and handed to the caller's hooks. A document that joins a batch is counted as
// examined and found at once, its bytes saved once it is in place; any other result is counted
// when it is made, even when it is reported later (see OrderedReports). It owns nothing: it
// writes into the run's state and calls the hooks it was given, both the FolderScan's.
//
// Not synchronised: calls are made one at a time (with several jobs, under the work pass's lock),
// so the hooks are called one at a time and the state they read does not change meanwhile.
class ScanReporter {
public:
    ScanReporter(ScanState& state, const ScanHooks& hooks) : state_(state), hooks_(hooks) {}

    // A result counted and reported now.
    void report(const FileResult& result);
    // A result counted now, to be reported later, in its place (reportBatch).
    void count(const FileResult& result);
    // A document joined a batch: examined and found; its bytes saved come with reportBatch.
    void countJoined();
    // What became of a placed batch's documents (their bytes saved counted now) and of the files
    // whose results waited in it, in order; then ShowResult.
    void reportBatch(const DocumentBatch& batch);
    void showResult();

private:
    ScanState& state_;
    const ScanHooks& hooks_;
};

} // namespace kelvamor
