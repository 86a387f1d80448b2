#include "compaction/FolderScan.h"

#include "compaction/DocumentCompactor.h"
#include "compaction/DocumentReplacement.h"

#include <chrono>
#include <future>

// The run itself and the visit of one file. The other concerns of the scan live beside this file:
// FolderScanWalk.cpp (walking the folders), FolderScanReports.cpp (reporting results in order),
// FolderScanBatches.cpp (batching and placing replacements), FolderScanWorkers.cpp (the parallel
// work pass).

namespace kelvamor {

FolderScan::FolderScan() = default;
FolderScan::~FolderScan() = default;

void FolderScan::RunScan(const std::u16string& folder, const std::u16string& mask, bool includeSubfolders) {
    Run({folder}, mask, includeSubfolders);
}

void FolderScan::Run(const std::vector<std::u16string>& roots, const std::u16string& mask, bool includeSubfolders) {
    // Every way out, an exception included: the documents in hand stay as they were.
    struct BatchesDropped {
        FolderScan& scan;
        ~BatchesDropped() { scan.DropBatches(); }
    } dropped{*this};
    // A request made before the run began: nothing is looked at.
    if (State.Stop.stopped())
        return;
    State.IncludeSubfolders = includeSubfolders;
    State.FilesCounted = 0;
    State.FilesExamined = 0;
    State.CompoundFound = 0;
    State.BytesSaved = 0;
    State.Counting = true;
    pending_.clear();
    Pass(roots, mask);
    if (!State.Stop.stopped()) {
        State.Counting = false;
        Pass(roots, mask);
        if (Jobs > 1)
            ProcessInParallel();
        else
            CommitBatch();
    }
}

bool FolderScan::VisitFile(const std::u16string& fileName) {
    // Reached before by another way: neither counted nor examined again, in either pass.
    if (!visited_.firstVisit(fileName))
        return !State.Stop.stopped();
    if (!State.Counting && Jobs > 1) {
        pending_.push_back({fileName, BackupNameFor(fileName)});
        return !State.Stop.stopped();
    }
    if (!State.Counting && !State.DryRun) {
        if (placing_.valid() && placing_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            FinishPlacing();
        FileResult result;
        std::unique_ptr<DocumentReplacement> pending =
            BeginReplacement(fileName, State, BackupNameFor(fileName), result);
        if (!pending && !ResultsWaiting()) {
            Report(result);
        } else if (!pending) {
            CountResult(result, State);
            batch_.push_back({nullptr, std::move(result), false});
        } else {
            // Checked here: the thread that places the batch mostly waits for the disk, and the
            // new file is on its way to disk while the next documents are copied.
            if (pending->verify())
                pending->finish();
            JoinBatch(std::move(pending));
            if (BatchFull()) {
                // Placed while the next batch is copied: waiting for the disk and copying overlap.
                FinishPlacing();
                placing_ = std::async(std::launch::async, [this, batch = TakeBatch()]() mutable {
                    PlaceBatch(batch);
                    return std::move(batch);
                });
            }
        }
        ShowResult();
        return !State.Stop.stopped();
    }
    const FileResult result = ProcessFile(fileName, State, State.Counting ? std::u16string() : BackupNameFor(fileName));
    if (!State.Counting && Hooks.FileProcessed)
        Hooks.FileProcessed(result);
    ShowResult();
    return !State.Stop.stopped();
}

} // namespace kelvamor
