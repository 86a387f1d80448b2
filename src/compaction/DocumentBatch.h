#pragma once

#include "compaction/FileResult.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kelvamor {

class DocumentReplacement;
class StopRequest;

// Documents whose replacements wait to be put in place together, in the order they were visited,
// with the results of files visited between them that wait behind them (see OrderedReports). It
// owns the replacements: each document stays held until the batch is placed, and a batch
// destroyed before that drops them (the documents stay as they were, their new files go).
//
// Not synchronised: one thread owns a batch at a time; it moves whole to the thread that places
// it and back.
class DocumentBatch {
public:
    // Up to Documents documents, or fewer once their new content reaches Bytes.
    static constexpr std::size_t Documents = 64;
    static constexpr std::uint64_t Bytes = 64ull << 20;

    struct Entry {
        std::unique_ptr<DocumentReplacement> replacement; // until the batch is placed
        FileResult result;                                // once placed, or from the start
        bool document;                                    // a replacement, not a result that waited
    };

    DocumentBatch();
    ~DocumentBatch();
    DocumentBatch(DocumentBatch&&) noexcept;
    DocumentBatch& operator=(DocumentBatch&&) noexcept;

    // Adds a replacement (Finished, or dropped) to the batch.
    void join(std::unique_ptr<DocumentReplacement> replacement);
    // Adds the result of a file visited after the documents in the batch, to be reported after them.
    void wait(FileResult result);
    // Whether the batch is to be placed now.
    bool full() const { return documents_ >= Documents || bytes_ >= Bytes; }
    bool empty() const { return entries_.empty(); }
    bool holdsDocuments() const { return documents_ > 0; }
    // The batch as it stands; this one starts anew.
    DocumentBatch take();
    // Makes the new files durable, swaps them in and settles them (PlaceReplacements), then keeps
    // each document's result in its place and lets the replacements go. Touches nothing outside
    // the batch but the stop request, so that it may run on a thread of its own.
    void place(const StopRequest& stop);

    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
    std::size_t documents_ = 0;
    std::uint64_t bytes_ = 0; // the new content of its documents
};

} // namespace kelvamor
