#pragma once

#include "compaction/DocumentBatch.h"
#include "compaction/FolderWalk.h"
#include "compaction/OrderedReports.h"
#include "compaction/ParallelWorkPass.h"
#include "compaction/ScanHooks.h"
#include "compaction/ScanReporter.h"
#include "compaction/ScanState.h"

#include <string>
#include <vector>

namespace kelvamor {

// The two-pass run over a folder tree: a counting pass that only counts the matching files (and
// opens none), then a work pass that examines each of them and compacts the compound documents
// (ProcessFile in a dry run, else each document's DocumentReplacement). Each file is visited once
// per pass, however many ways lead to it (see VisitedFiles). A folder's matching files come before
// its subfolders, subfolders are visited depth first, and the mask never limits which folders are
// entered. Prints nothing; the caller shows what it wants through the hooks.
//
// New files are made durable in batches: up to BatchDocuments documents (at most BatchBytes of
// new content) are copied, read back and checked (DocumentReplacement's steps up to finish), then
// placed together (see PlaceReplacements): their new files made durable (one flush of each file
// system they are on, where that is honest), those open in other programs left, and the others
// swapped in folder by folder, each folder's then settled (the folder flushed once, the old
// contents removed). Before a folder's files (or a document named directly) are visited, what
// interrupted runs left there is removed where it is proven not needed, and each leftover found is
// reported (see Leftovers.h).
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
//
// The parts, one concern each: FolderWalk walks the starting points (both passes) and calls back
// per file; OrderedReports keeps the results of one job in order while its batches are placed
// (DocumentBatch, BatchPlacement); ParallelWorkPass runs the workers of several jobs; ScanReporter
// counts every result into State and hands it to the hooks. Run, the visits and the hooks stay on
// the calling thread with one job; the threads each part starts and what they share are written
// in its header.
class FolderScan {
public:
    ScanState State;
    ScanHooks Hooks;
    int Jobs = 1;

    static constexpr std::size_t BatchDocuments = DocumentBatch::Documents;
    static constexpr std::uint64_t BatchBytes = DocumentBatch::Bytes;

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
    // The visit of one file the walk reached for the first time: false when the run is to stop.
    bool VisitFile(const std::u16string& fileName);
    // A result that is no document's (a leftover, a folder not listed), in its place among the others.
    void ReportInPlace(FileResult result);

    ScanReporter reporter_{State, Hooks};
    FolderWalk walk_;
    // The work pass with one job: its batches, the one being placed, and the results waiting.
    OrderedReports ordered_{reporter_, State.Stop};
    // The work pass with several jobs: the files its walk listed, for ParallelWorkPass.
    std::vector<ListedFile> listed_;
};

} // namespace kelvamor
