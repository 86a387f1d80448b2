#pragma once

#include "compaction/BatchPlacement.h"
#include "compaction/DocumentBatch.h"
#include "compaction/FileResult.h"

#include <memory>

namespace kelvamor {

class DocumentReplacement;
class ScanReporter;
class StopRequest;

// The results of a work pass with one job, reported in the order the files were visited, while
// the documents' replacements are placed in batches. A document's result is known only once its
// batch is placed, so the result of any file visited after a document still waiting waits behind
// it (in the batch filling) and is reported with that batch. A full batch is placed on a thread of
// its own (BatchPlacement) while the next one fills; a batch placed is reported, with the results
// that waited behind it alone, as soon as the scan's thread looks (collectPlaced) or needs to place
// the next one. Whatever way the pass ends before placeRest, drop (or the destructor) waits for
// the batch being placed and leaves the documents still waiting as they were, unreported. It owns
// the batch filling and the batch being placed.
//
// Threads: used by the scan's thread only; the hooks are called there. The batch being placed is
// the placing thread's alone until it comes back (see BatchPlacement).
class OrderedReports {
public:
    OrderedReports(ScanReporter& reporter, const StopRequest& stop) : reporter_(reporter), stop_(stop) {}
    OrderedReports(const OrderedReports&) = delete;
    OrderedReports& operator=(const OrderedReports&) = delete;

    // A result that is no waiting document's, in its place: reported now when nothing visited
    // before it waits, else counted now and reported behind what waits.
    void add(FileResult result);
    // A document's replacement (Finished, or dropped) joins the batch filling, counted as examined
    // and found; a full batch is placed on a thread of its own once the one before is reported.
    void addDocument(std::unique_ptr<DocumentReplacement> replacement);
    // Reports the batch being placed if it is done, without waiting for it.
    void collectPlaced();
    // At the end of the pass: waits for the batch being placed, places the rest here and reports
    // everything. Nothing waits afterwards.
    void placeRest();
    // Waits for the batch being placed and lets it and the batch filling go unreported, their
    // documents as they were where not yet placed.
    void drop() noexcept;

private:
    // Waits for the batch being placed and reports it, with the results that waited behind it
    // alone.
    void reportPlaced();

    ScanReporter& reporter_;
    const StopRequest& stop_;
    DocumentBatch filling_;
    BatchPlacement placement_;
};

} // namespace kelvamor
