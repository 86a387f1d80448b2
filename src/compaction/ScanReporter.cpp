/*
 * Counts each result into the run's ScanState and passes it to the caller's hooks. A batched
 * document is counted early through countJoined, and its neighbours' results through count.
 * reportBatch then walks the placed batch in order, adding bytes saved and calling FileProcessed,
 * and calls ShowResult once at the end.
 */
#include "compaction/ScanReporter.h"

#include "compaction/DocumentBatch.h"
#include "compaction/DocumentCompactor.h"
#include "compaction/FolderScan.h"

namespace kelvamor {

void ScanReporter::report(const FileResult& result) {
    CountResult(result, state_);
    if (hooks_.FileProcessed)
        hooks_.FileProcessed(result);
}

void ScanReporter::count(const FileResult& result) {
    CountResult(result, state_);
}

void ScanReporter::countJoined() {
    CountOne(state_.FilesExamined);
    CountOne(state_.CompoundFound);
}

void ScanReporter::reportBatch(const DocumentBatch& batch) {
    // Entries without a document were counted when they were made, so here they only reach the
    // hook, in batch order.
    for (const DocumentBatch::Entry& entry : batch.entries()) {
        if (entry.document)
            state_.BytesSaved += entry.result.BytesSaved();
        if (hooks_.FileProcessed)
            hooks_.FileProcessed(entry.result);
    }
    showResult();
}

void ScanReporter::showResult() {
    if (hooks_.ShowResult)
        hooks_.ShowResult();
}

} // namespace kelvamor
