#include "compaction/ParallelWorkPass.h"

#include "compaction/DocumentCompactor.h"
#include "compaction/DocumentReplacement.h"
#include "compaction/ScanReporter.h"
#include "compaction/ScanState.h"

#include <algorithm>
#include <thread>

namespace kelvamor {

ParallelWorkPass::ParallelWorkPass(ScanState& state, ScanReporter& reporter, int jobs, std::vector<ListedFile> files)
    : state_(state), reporter_(reporter),
      workers_(std::min<std::size_t>(static_cast<std::size_t>(std::max(jobs, 1)), files.size())),
      files_(std::move(files)) {}

void ParallelWorkPass::run() {
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < workers_; ++i)
        threads.emplace_back(&ParallelWorkPass::work, this);
    work();
    for (std::thread& thread : threads)
        thread.join();
    if (failure_)
        std::rethrow_exception(failure_); // the batch goes with this object, its documents as they were
    DocumentBatch rest = batch_.take();
    if (rest.empty())
        return;
    rest.place(state_.Stop);
    reporter_.reportBatch(rest);
}

void ParallelWorkPass::work() {
    try {
        while (!state_.Stop.stopped() && workOnNext()) {
        }
    } catch (...) {
        // Only the hooks or a lack of memory get here; the run stops as with one job.
        const std::lock_guard lock(lock_);
        if (!failure_)
            failure_ = std::current_exception();
        state_.Stop.stop();
    }
}

bool ParallelWorkPass::workOnNext() {
    const std::size_t index = next_.fetch_add(1);
    if (index >= files_.size())
        return false;
    FileResult result;
    std::unique_ptr<DocumentReplacement> replacement =
        BeginReplacement(files_[index].name, state_, files_[index].backupName, result);
    // Checked here, by as many workers as there are.
    if (replacement && replacement->verify())
        replacement->finish();
    // A worker that fills the batch places it while the others go on copying.
    DocumentBatch taken;
    {
        std::unique_lock lock(lock_);
        if (replacement) {
            reporter_.countJoined();
            batch_.join(std::move(replacement));
        } else {
            reporter_.report(result);
        }
        reporter_.showResult();
        if (batch_.full()) {
            placed_.wait(lock, [&] { return !placing_; });
            if (batch_.full()) { // not taken by another worker meanwhile
                taken = batch_.take();
                placing_ = true;
            }
        }
    }
    if (!taken.empty())
        placeTaken(taken);
    return true;
}

void ParallelWorkPass::placeTaken(DocumentBatch& taken) {
    struct PlacingEnds { // also when placing fails
        ParallelWorkPass& pass;
        ~PlacingEnds() {
            const std::lock_guard lock(pass.lock_);
            pass.placing_ = false;
            pass.placed_.notify_all();
        }
    } ends{*this};
    taken.place(state_.Stop);
    const std::lock_guard lock(lock_);
    reporter_.reportBatch(taken);
}

} // namespace kelvamor
