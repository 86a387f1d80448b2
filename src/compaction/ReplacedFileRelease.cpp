#include "compaction/ReplacedFileRelease.h"

#include "support/HeldFile.h"

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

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
            file.reset(); // the close that frees the blocks
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::unique_ptr<HeldFile>> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

// Hands the last close of file to a process of its own (a grandchild, so that nobody has to wait
// for it); false when no process could be made.
bool releaseDetached(std::unique_ptr<HeldFile>& file) {
    const int fd = file->file().get();
    int gate[2];
    if (::pipe2(gate, O_CLOEXEC) != 0)
        return false;
    const pid_t child = ::fork();
    if (child == 0) {
        // Only calls that are safe after fork() in a program with threads from here on.
        if (::fork() == 0) {
            // Keeps the document and the read end of the gate, nothing else (no output either, so
            // that a caller reading this program's output sees its end at once).
            const unsigned low = static_cast<unsigned>(fd < gate[0] ? fd : gate[0]);
            const unsigned high = static_cast<unsigned>(fd < gate[0] ? gate[0] : fd);
            if (low > 0)
                ::close_range(0, low - 1, 0);
            if (high > low + 1)
                ::close_range(low + 1, high - 1, 0);
            ::close_range(high + 1, ~0u, 0);
            char byte;
            while (::read(gate[0], &byte, 1) < 0 && errno == EINTR) {
            }
            ::close(fd); // the last handle: the blocks are freed here
            ::_exit(0);
        }
        ::_exit(0);
    }
    ::close(gate[0]);
    if (child < 0) {
        ::close(gate[1]);
        return false;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // This program's handle goes first; the gate opens when it is gone, so the other process's close
    // is the last one. Should the grandchild not exist, this close is the last and simply waits.
    file.reset();
    ::close(gate[1]);
    return true;
}

Releaser& releaser() {
    static Releaser instance;
    return instance;
}

} // namespace

void ReplacedFileRelease::hand(std::unique_ptr<HeldFile> file) noexcept {
    if (!file)
        return;
    if (file->identity().size >= DetachedSize && releaseDetached(file))
        return;
    try {
        releaser().hand(std::move(file));
    } catch (...) {
        // No thread to be had (or no memory for the queue): file, if still here, closes now.
    }
}

} // namespace kelvamor
