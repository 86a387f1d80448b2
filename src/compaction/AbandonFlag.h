#pragma once

#include <atomic>

namespace kelvamor {

// Lets the document in hand be given up at once from outside (a second Ctrl+C), without waiting
// for its copy to end. The flag is installed for the current thread while a document is handled;
// the compaction's devices test it between the pieces they read and write and raise a failure,
// so the document is dropped whole, like any other failure: its new file and temporary storage
// go, the original stays as it was. Setting the flag is all a signal handler does.
class ScopedAbandonFlag {
public:
    // flag may be null: nothing can abandon the work then.
    explicit ScopedAbandonFlag(const std::atomic<bool>* flag);
    ~ScopedAbandonFlag();
    ScopedAbandonFlag(const ScopedAbandonFlag&) = delete;
    ScopedAbandonFlag& operator=(const ScopedAbandonFlag&) = delete;

private:
    const std::atomic<bool>* previous_;
};

// True when the flag installed on this thread is set.
bool AbandonRequested();
// Raises cfb::CfbError when the flag installed on this thread is set.
void ThrowIfAbandoned();

} // namespace kelvamor
