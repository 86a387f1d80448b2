#pragma once

#include "compaction/FileAccessHooks.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

namespace kelvamor::test {

// Holds the scan's thread at the first write of a document's replacement (the document has been
// read, its new file is being written) until the test lets it go, so that a Stop or a screenshot
// lands in the middle of that document whatever the speed of the machine. With a name suffix, only
// a document whose name ends so is held.
class ReplacementLatch {
public:
    explicit ReplacementLatch(std::u16string nameSuffix = {})
        : suffix_(std::move(nameSuffix)),
          hooks_(FileAccessHooks{[this](const std::u16string& name) {
                                     held_ = name.size() >= suffix_.size() &&
                                             name.compare(name.size() - suffix_.size(), suffix_.size(), suffix_) == 0;
                                 },
                                 [this](const DeviceWrite& write) {
                                     if (write.role != DeviceRole::Replacement || !held_ || released_)
                                         return;
                                     std::unique_lock lock(mutex_);
                                     reached_ = true;
                                     changed_.wait_for(lock, std::chrono::seconds(30),
                                                       [this] { return released_.load(); });
                                 }}) {}
    ~ReplacementLatch() { Release(); }
    bool Reached() {
        std::lock_guard lock(mutex_);
        return reached_;
    }
    void Release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }

private:
    const std::u16string suffix_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool reached_ = false;
    std::atomic<bool> released_{false};
    std::atomic<bool> held_{true};
    ScopedFileAccessHooks hooks_;
};

} // namespace kelvamor::test
