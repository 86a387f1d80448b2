/*
 * Runs a folder scan on a worker thread and reports back on the thread this object lives on. Start
 * creates a fresh scan whose hooks, running on the worker, copy the counts under a lock and
 * collect the documents left uncompacted. Work runs the scan and then posts a queued notice tagged
 * with the run number. The interface thread joins the worker either in that notice or in Wait. The
 * destructor gives up the document in hand and joins.
 */
#include "app/ScanRunner.h"

#include "compaction/FolderScan.h"

#include <QMetaObject>

namespace kelvamor {

TScanRunner::TScanRunner(QObject* parent) : QObject(parent) {}

TScanRunner::~TScanRunner() {
    if (thread_.joinable()) {
        scan_->State.Stop.giveUp();
        thread_.join();
    }
}

bool TScanRunner::Start(const std::u16string& folder, const std::u16string& mask, bool includeSubfolders) {
    if (running_)
        return false;
    // The worker of an earlier run may have ended while its queued notice is still pending. It is
    // joined here because assigning to a joinable std::thread would call std::terminate.
    Join();
    running_ = true;
    // A new number makes a late notice from the previous run ignore itself.
    ++runNumber_;
    leftDocuments_.clear();
    folder_ = folder;
    {
        const std::lock_guard lock(countsLock_);
        // The counts are reset before the thread exists, so readers see an empty counting state
        // rather than the last run's numbers.
        counts_ = TScanCounts{true, 0, 0, 0, 0};
    }
    scan_ = std::make_unique<FolderScan>();
    scan_->State.Verify = true;
    // Both hooks run on the scan thread; leftDocuments_ is appended to only there.
    scan_->Hooks.ShowResult = [this] { TakeCounts(); };
    scan_->Hooks.FileProcessed = [this](const FileResult& result) {
        if (result.NotCompacted())
            leftDocuments_.push_back({result.Name, result.Outcome, result.Reason});
    };
    thread_ = std::thread(&TScanRunner::Work, this, folder, mask, includeSubfolders);
    return true;
}

void TScanRunner::RequestStop() {
    if (!running_)
        return;
    // The request goes to the scan's own stop request, which exists from Start on, so it holds
    // even before the worker has begun.
    scan_->State.Stop.escalate();
}

bool TScanRunner::StopRequested() const {
    return scan_ && scan_->State.Stop.stopped();
}

TScanCounts TScanRunner::Counts() const {
    const std::lock_guard lock(countsLock_);
    return counts_;
}

void TScanRunner::Wait() {
    if (!running_)
        return;
    Join();
    // The queued Finished of the thread may still be waiting; it finds nothing left to do.
    running_ = false;
    emit CountsChanged();
    emit Finished();
}

void TScanRunner::Work(std::u16string folder, std::u16string mask, bool includeSubfolders) {
    // The Start action discards whatever escapes the scan (only a lack of memory can): the window
    // returns to idle with the counts it has.
    try {
        // The test hook runs first, before the scan looks at anything.
        if (ScanThreadStarted)
            ScanThreadStarted();
        scan_->RunScan(folder, mask, includeSubfolders);
    } catch (...) {
    }
    // Final counts are taken even when the scan threw.
    TakeCounts();
    QMetaObject::invokeMethod(
        this,
        [this, run = runNumber_] {
            // The notice does nothing when Wait has already ended the run or a newer run has
            // started.
            if (!running_ || run != runNumber_)
                return;
            Join();
            running_ = false;
            emit Finished();
        },
        Qt::QueuedConnection);
}

void TScanRunner::TakeCounts() {
    const ScanState& state = scan_->State;
    bool post = false;
    {
        const std::lock_guard lock(countsLock_);
        counts_ = {state.Counting, state.FilesCounted, state.FilesExamined, state.CompoundFound, state.BytesSaved};
        // At most one posted notice is pending at a time. The flag is cleared on the interface
        // thread before the signal is emitted, so counts taken after that point post again.
        post = !countsPosted_;
        countsPosted_ = true;
    }
    if (post) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                {
                    const std::lock_guard lock(countsLock_);
                    countsPosted_ = false;
                }
                emit CountsChanged();
            },
            Qt::QueuedConnection);
    }
}

void TScanRunner::Join() {
    if (thread_.joinable())
        thread_.join();
}

} // namespace kelvamor
