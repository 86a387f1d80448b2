#pragma once

#include "compaction/DocumentBatch.h"

#include <future>

namespace kelvamor {

class StopRequest;

// A batch being placed on a thread of its own (DocumentBatch::place), so that the thread that
// filled it copies the next documents while this one waits for the disk. One batch at a time.
//
// Threads: start, done, finish and drop are called by the thread that owns this object. The batch
// moves whole to the placing thread, which shares nothing with the caller but the stop request
// (atomic flags), and moves back through the future, placed: nothing of it is reachable from here
// meanwhile. The destructor drops the batch in hand, so that no way out leaves the thread running.
class BatchPlacement {
public:
    BatchPlacement() = default;
    ~BatchPlacement() { drop(); }
    BatchPlacement(const BatchPlacement&) = delete;
    BatchPlacement& operator=(const BatchPlacement&) = delete;

    // Starts placing batch; none may be in hand (finish or drop it first). stop must outlive the
    // placing.
    void start(DocumentBatch batch, const StopRequest& stop);
    // Whether a batch is in hand (being placed, or placed and not yet taken back).
    bool inHand() const { return placing_.valid(); }
    // Whether the batch in hand is placed, so that finish would not wait.
    bool done() const;
    // Waits for the batch in hand and hands it back, placed; none is in hand afterwards.
    DocumentBatch finish();
    // Waits for the batch in hand, if any, and lets it go unreported.
    void drop() noexcept;

private:
    std::future<DocumentBatch> placing_;
};

} // namespace kelvamor
