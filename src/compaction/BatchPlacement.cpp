/*
 * Runs DocumentBatch::place on a std::async thread and hands the placed batch back through the
 * future, while the destructor's drop waits for any batch still out.
 */
#include "compaction/BatchPlacement.h"

#include <cassert>
#include <chrono>
#include <utility>

namespace kelvamor {

void BatchPlacement::start(DocumentBatch batch, const StopRequest& stop) {
    assert(!placing_.valid());
    // The batch moves into the task and returns through the future. stop is only referenced, which
    // is why it must outlive the placing.
    placing_ = std::async(std::launch::async, [batch = std::move(batch), &stop]() mutable {
        batch.place(stop);
        return std::move(batch);
    });
}

bool BatchPlacement::done() const {
    return placing_.valid() && placing_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

DocumentBatch BatchPlacement::finish() {
    return placing_.get();
}

void BatchPlacement::drop() noexcept {
    if (placing_.valid())
        placing_.wait();
    placing_ = {}; // the placed batch goes with the future's shared state
}

} // namespace kelvamor
