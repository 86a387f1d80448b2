#include "compaction/FolderScan.h"

#include "compaction/DocumentCompactor.h"
#include "compaction/DocumentReplacement.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

// The parallel work pass: worker threads, one document each at a time.

namespace kelvamor {

void FolderScan::ProcessInParallel() {
    std::vector<PendingFile> files = std::move(pending_);
    pending_.clear();
    std::atomic<std::size_t> next{0};
    std::mutex counting; // the state, the hooks, the batch and placing
    // One batch is placed at a time: a worker that finds the batch full while another one is being
    // placed waits, so that the documents held open stay bounded whatever the number of workers.
    std::condition_variable placed;
    bool placing = false;
    std::exception_ptr failure;
    auto work = [&] {
        try {
            for (;;) {
                if (State.Stop.stopped())
                    return;
                const std::size_t index = next.fetch_add(1);
                if (index >= files.size())
                    return;
                FileResult result;
                std::unique_ptr<DocumentReplacement> pending =
                    BeginReplacement(files[index].name, State, files[index].backupName, result);
                // Checked here, by as many workers as there are.
                if (pending && pending->verify())
                    pending->finish();
                // A worker that fills the batch puts it in place while the others go on copying.
                std::vector<BatchEntry> full;
                {
                    std::unique_lock lock(counting);
                    if (pending)
                        JoinBatch(std::move(pending));
                    else
                        Report(result);
                    ShowResult();
                    if (BatchFull()) {
                        placed.wait(lock, [&] { return !placing; });
                        if (BatchFull()) { // not taken by another worker meanwhile
                            full = TakeBatch();
                            placing = true;
                        }
                    }
                }
                if (!full.empty()) {
                    struct PlacingEnds { // also when placing fails
                        std::mutex& lock;
                        std::condition_variable& placed;
                        bool& placing;
                        ~PlacingEnds() {
                            const std::lock_guard guard(lock);
                            placing = false;
                            placed.notify_all();
                        }
                    } ends{counting, placed, placing};
                    PlaceBatch(full);
                    const std::lock_guard lock(counting);
                    ReportBatch(full);
                }
            }
        } catch (...) {
            // Only the hooks or a lack of memory get here; the run stops as with one job.
            const std::lock_guard lock(counting);
            if (!failure)
                failure = std::current_exception();
            State.Stop.stop();
        }
    };
    const std::size_t workers = std::min<std::size_t>(static_cast<std::size_t>(Jobs), files.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < workers; ++i)
        threads.emplace_back(work);
    work();
    for (std::thread& thread : threads)
        thread.join();
    if (failure)
        std::rethrow_exception(failure); // Run drops the batches in hand
    CommitBatch();
}

} // namespace kelvamor
