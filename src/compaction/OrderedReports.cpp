#include "compaction/OrderedReports.h"

#include "compaction/DocumentReplacement.h"
#include "compaction/ScanReporter.h"

#include <utility>

namespace kelvamor {

void OrderedReports::add(FileResult result) {
    if (filling_.empty() && !placement_.inHand()) {
        reporter_.report(result);
        return;
    }
    reporter_.count(result);
    filling_.wait(std::move(result));
}

void OrderedReports::addDocument(std::unique_ptr<DocumentReplacement> replacement) {
    reporter_.countJoined();
    filling_.join(std::move(replacement));
    if (filling_.full()) {
        // Placed while the next batch is copied: waiting for the disk and copying overlap.
        reportPlaced();
        placement_.start(filling_.take(), stop_);
    }
}

void OrderedReports::collectPlaced() {
    if (placement_.done())
        reportPlaced();
}

void OrderedReports::placeRest() {
    reportPlaced();
    DocumentBatch rest = filling_.take();
    if (rest.empty())
        return;
    rest.place(stop_);
    reporter_.reportBatch(rest);
}

void OrderedReports::drop() noexcept {
    placement_.drop();
    filling_ = DocumentBatch();
}

void OrderedReports::reportPlaced() {
    if (!placement_.inHand())
        return;
    reporter_.reportBatch(placement_.finish());
    // Results of files visited since, with no document among them, need not wait any longer.
    if (!filling_.empty() && !filling_.holdsDocuments())
        reporter_.reportBatch(filling_.take());
}

} // namespace kelvamor
