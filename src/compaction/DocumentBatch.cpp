/*
 * Collects replacements and waiting results in visiting order, places every replacement with one
 * PlaceReplacements call, and keeps each result in its entry.
 */
#include "compaction/DocumentBatch.h"

#include "compaction/DocumentReplacement.h"
#include "compaction/ReplacementBatch.h"

#include <utility>

namespace kelvamor {

DocumentBatch::DocumentBatch() = default;
DocumentBatch::~DocumentBatch() = default;
DocumentBatch::DocumentBatch(DocumentBatch&&) noexcept = default;
DocumentBatch& DocumentBatch::operator=(DocumentBatch&&) noexcept = default;

void DocumentBatch::join(std::unique_ptr<DocumentReplacement> replacement) {
    // Counted by the new content's size, so a batch can become full at 64 MiB with few documents.
    bytes_ += replacement->result().SizeAfter;
    entries_.push_back({std::move(replacement), {}, true});
    ++documents_;
}

void DocumentBatch::wait(FileResult result) {
    entries_.push_back({nullptr, std::move(result), false});
}

DocumentBatch DocumentBatch::take() {
    DocumentBatch batch = std::move(*this);
    *this = DocumentBatch();
    return batch;
}

void DocumentBatch::place(const StopRequest& stop) {
    std::vector<DocumentReplacement*> replacements;
    for (const Entry& entry : entries_)
        if (entry.replacement)
            replacements.push_back(entry.replacement.get());
    PlaceReplacements(replacements, stop);
    for (Entry& entry : entries_) {
        if (entry.replacement) {
            // The result is read after placing, so it tells what happened to the document; the
            // replacement goes right after.
            entry.result = entry.replacement->result();
            entry.replacement.reset();
        }
    }
}

} // namespace kelvamor
