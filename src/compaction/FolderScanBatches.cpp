#include "compaction/FolderScan.h"

#include "compaction/DocumentReplacement.h"
#include "compaction/ReplacementBatch.h"

#include <algorithm>
#include <future>

// Batching and placing the replacements of a run with one job or many.

namespace kelvamor {

void FolderScan::JoinBatch(std::unique_ptr<DocumentReplacement> pending) {
    // Examined and found now; its bytes saved count once it is in place.
    CountOne(State.FilesExamined);
    CountOne(State.CompoundFound);
    batchBytes_ += pending->result().SizeAfter;
    batch_.push_back({std::move(pending), {}, true});
    ++batchDocuments_;
}

bool FolderScan::BatchFull() const {
    return batchDocuments_ >= BatchDocuments || batchBytes_ >= BatchBytes;
}

std::vector<FolderScan::BatchEntry> FolderScan::TakeBatch() {
    std::vector<BatchEntry> batch = std::move(batch_);
    batch_.clear();
    batchBytes_ = 0;
    batchDocuments_ = 0;
    return batch;
}

void FolderScan::FinishPlacing() {
    if (!placing_.valid())
        return;
    ReportBatch(placing_.get());
    // Results of files visited since, with no document among them, need not wait any longer.
    if (!batch_.empty() && std::none_of(batch_.begin(), batch_.end(), [](const auto& e) { return e.replacement; }))
        ReportBatch(TakeBatch());
}

void FolderScan::DropBatches() noexcept {
    if (placing_.valid())
        placing_.wait();
    placing_ = {}; // the placed batch goes with its shared state
    batch_.clear();
    batchBytes_ = 0;
    batchDocuments_ = 0;
}

void FolderScan::CommitBatch() {
    FinishPlacing();
    std::vector<BatchEntry> batch = TakeBatch();
    if (batch.empty())
        return;
    PlaceBatch(batch);
    ReportBatch(batch);
}

void FolderScan::PlaceBatch(std::vector<BatchEntry>& batch) const {
    std::vector<DocumentReplacement*> replacements;
    for (const BatchEntry& entry : batch)
        if (entry.pending)
            replacements.push_back(entry.pending.get());
    PlaceReplacements(replacements, State.Stop);
    for (BatchEntry& entry : batch) {
        if (entry.pending) {
            entry.result = entry.pending->result();
            entry.pending.reset();
        }
    }
}

} // namespace kelvamor
