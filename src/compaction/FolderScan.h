#pragma once

#include "compaction/FileResult.h"
#include "compaction/ScanState.h"
#include "compaction/VisitedFiles.h"

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace kelvamor {

class DocumentReplacement;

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

// The two-pass run over a folder tree: a counting pass that only counts the matching files (and
// opens none), then a work pass that hands each of them to ProcessFile. Each file is visited once
// per pass, however many ways lead to it (see VisitedFiles). A folder's matching files
// come before its subfolders, subfolders are visited depth first, and the mask never limits which
// folders are entered. Prints nothing; the caller shows what it wants through the hooks.
//
// New files are made durable in batches: up to BatchDocuments documents (at most BatchBytes of
// new content) are copied, read back and checked (DocumentReplacement's steps up to finish), then
// placed together (see PlaceReplacements): their new files made durable (one flush of each file
// system they are on, where that is honest), those open in other programs left, and the others
// swapped in folder by folder, each folder's then settled (the folder flushed once, the old
// contents removed). Before a
// folder's files (or a document named directly) are visited, what interrupted runs left there is
// removed where it is proven not needed, and each leftover found is reported (see Leftovers.h).
// With one job a full batch is placed so on a thread of its own while the next one is copied; its
// results are still reported on the scan's thread, in the order the files were visited. Every
// document is replaced only once its new content is on disk, and stays held until then; it counts
// as examined when it joins the batch, and its result and bytes saved arrive with the batch's,
// followed by one more ShowResult.
//
// With Jobs above 1 the work pass first lists its files, then hands them to that many worker
// threads, one document per worker at a time; the replacements join one batch, which the worker
// that fills it puts in place while the others go on. Documents are independent, so the counts and
// the resulting files are those of a run with one job (only the order in which results arrive
// differs). A stop request lets the documents in hand finish and starts no more; giving up drops
// them (see StopRequest). The request is made through State.Stop, at any time, also before Run
// begins, and is never reset by the run. Whatever way Run ends (an exception from a hook
// included), the documents still waiting in a batch are dropped and left as they were.
class FolderScan {
public:
    ScanState State;
    ScanHooks Hooks;
    int Jobs = 1;

    static constexpr std::size_t BatchDocuments = 64;
    static constexpr std::uint64_t BatchBytes = 64ull << 20;

    FolderScan();
    ~FolderScan();
    FolderScan(const FolderScan&) = delete;
    FolderScan& operator=(const FolderScan&) = delete;

    // Both passes over one folder.
    void RunScan(const std::u16string& folder, const std::u16string& mask, bool includeSubfolders);
    // Both passes over several starting points, in order. A folder is walked with the mask; a file
    // named directly is handled whatever its name.
    void Run(const std::vector<std::u16string>& roots, const std::u16string& mask, bool includeSubfolders);
    // One folder (path ends in the separator), recursively when subfolders are included.
    void WalkFolder(const std::u16string& path, const std::u16string& mask);
    // The run ends after the file or folder in hand.
    void RequestStop() { State.Stop.stop(); }

private:
    struct PendingFile {
        std::u16string name;
        std::u16string backupName;
    };
    // A document waiting for its replacement, or the result of a file visited after the first of
    // them (so that results arrive in the order the files were visited).
    struct BatchEntry {
        std::unique_ptr<DocumentReplacement> pending;
        FileResult result; // when pending is null
        bool replacement;  // pending at first: counted as examined and found, not yet its bytes
    };

    // The visit of one file (FolderScan.cpp): false when the run is to stop.
    bool VisitFile(const std::u16string& fileName);

    // Walking (FolderScanWalk.cpp): one pass over the starting points.
    void Pass(const std::vector<std::u16string>& roots, const std::u16string& mask);
    // Where the original of fileName is kept, or empty without backups.
    std::u16string BackupNameFor(const std::u16string& fileName) const;
    // The record of a folder that could not be listed (work pass only).
    void ReportUnlistedFolder(const std::u16string& path, std::uint32_t error);
    // Removes what interrupted runs left in folder (path ends in the separator), only that of
    // documentName when given, and reports each leftover found (work pass of a run that changes
    // files only).
    void ReportLeftovers(const std::u16string& folder, const std::u16string& documentName);
    // A result that is no document's, in its place among the others.
    void ReportInPlace(FileResult result);

    // Reporting in order (FolderScanReports.cpp).
    void Report(const FileResult& result);
    // Whether a result now must wait for those of documents before it.
    bool ResultsWaiting() const;
    // Counts and reports what became of the batch's documents.
    void ReportBatch(const std::vector<BatchEntry>& batch);
    // A document of the batch, already counted as examined and found when it joined it.
    void ReportPending(const FileResult& result);
    void ShowResult();

    // Batching and placing (FolderScanBatches.cpp).
    // Adds a replacement to the batch.
    void JoinBatch(std::unique_ptr<DocumentReplacement> pending);
    // Whether the batch is to be placed now.
    bool BatchFull() const;
    // The batch as it stands, which starts anew.
    std::vector<BatchEntry> TakeBatch();
    // Places and reports the documents waiting in the batch, after the batch being placed.
    void CommitBatch();
    // Waits for the batch being placed (one job) and reports it, with any results that waited
    // behind it alone.
    void FinishPlacing();
    // On the way out of Run: the batches in hand go unreported and their documents stay as they
    // were (the one being placed is waited for). Nothing left after a completed run.
    void DropBatches() noexcept;
    // Makes the batch's new files durable, swaps them in and settles them (PlaceReplacements);
    // touches no shared state, so a worker may do it while others go on.
    void PlaceBatch(std::vector<BatchEntry>& batch) const;

    // The parallel work pass (FolderScanWorkers.cpp): the listed documents, by Jobs workers.
    void ProcessInParallel();

    std::u16string rootPrefix_; // the starting folder the file in hand was found under
    VisitedFiles visited_;      // by the pass in hand: a file reached again is not visited again
    std::vector<PendingFile> pending_;
    std::vector<BatchEntry> batch_;
    // With one job, the batch before is placed on a thread of its own while the next one is
    // copied; the thread owns it and hands it back through the future, and its results are
    // reported on the scan's thread, in order, once it is done.
    std::future<std::vector<BatchEntry>> placing_;
    std::size_t batchDocuments_ = 0;
    std::uint64_t batchBytes_ = 0;
};

} // namespace kelvamor
