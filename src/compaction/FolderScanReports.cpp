#include "compaction/FolderScan.h"

#include "compaction/DocumentCompactor.h"

#include <algorithm>

// The results of a run, reported in the order the files were visited.

namespace kelvamor {

void FolderScan::Report(const FileResult& result) {
    CountResult(result, State);
    if (Hooks.FileProcessed)
        Hooks.FileProcessed(result);
}

bool FolderScan::ResultsWaiting() const {
    return !batch_.empty() || placing_.valid();
}

void FolderScan::ReportBatch(const std::vector<BatchEntry>& batch) {
    for (const BatchEntry& entry : batch) {
        if (entry.replacement)
            ReportPending(entry.result);
        else if (Hooks.FileProcessed)
            Hooks.FileProcessed(entry.result); // counted when it joined the batch
    }
    ShowResult();
}

void FolderScan::ReportPending(const FileResult& result) {
    State.BytesSaved += result.BytesSaved();
    if (Hooks.FileProcessed)
        Hooks.FileProcessed(result);
}

void FolderScan::ShowResult() {
    if (Hooks.ShowResult)
        Hooks.ShowResult();
}

} // namespace kelvamor
