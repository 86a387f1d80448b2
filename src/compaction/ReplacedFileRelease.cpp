#include "compaction/ReplacedFileRelease.h"

#include "support/ClosingProcess.h"
#include "support/HeldFile.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace kelvamor {

namespace {

class Releaser {
public:
    ~Releaser() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        if (thread_.joinable())
            thread_.join(); // whatever is queued is closed before the program ends
    }

    void hand(std::unique_ptr<HeldFile> file) {
        std::unique_lock lock(mutex_);
        if (!thread_.joinable())
            thread_ = std::thread([this] { run(); });
        changed_.wait(lock, [&] { return queue_.size() < ReplacedFileRelease::MaxPending; });
        queue_.push_back(std::move(file));
        lock.unlock();
        changed_.notify_all();
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty())
                return;
            std::unique_ptr<HeldFile> file = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            changed_.notify_all();
            file = ClosingProcess::hand(std::move(file)); // null once a closing process has it
            file.reset(); // the close that frees the blocks, unless a closing process has it
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::unique_ptr<HeldFile>> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

Releaser& releaser() {
    static Releaser instance;
    return instance;
}

} // namespace

void ReplacedFileRelease::hand(std::unique_ptr<HeldFile> file) noexcept {
    if (!file)
        return;
    try {
        releaser().hand(std::move(file));
    } catch (...) {
        // No thread to be had (or no memory for the queue): file, if still here, closes now.
    }
}

} // namespace kelvamor
