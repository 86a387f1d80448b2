#pragma once

#include <atomic>
#include <cstdint>

namespace kelvamor {

// What the user asked of a run from outside it (a Stop button, Ctrl+C, SIGTERM): one object per
// run, handed to every thread and every file device that works for it, so that each of them sees
// the same request. Two levels:
// - stop: the run ends after the documents in hand, which are finished normally;
// - give up: the documents in hand are given up at once, each left whole as it was (their new
//   files and backups go), like any other failure. Giving up implies stopping.
// A request is never taken back: a run begins with a fresh object, and a request made before the
// run begins is honoured before the run opens any document. Making a request is all a signal
// handler does (both flags are lock-free atomics).
//
// Whatever reads or writes a document's bytes checks the give-up request at least once per
// CheckStep bytes, on every thread (the copy, the hashing reader, the read-back check and its
// helper), so that a document is given up within one such step.
class StopRequest {
public:
    static constexpr std::uint64_t CheckStep = std::uint64_t{8} << 20;

    StopRequest() = default;
    StopRequest(const StopRequest&) = delete;
    StopRequest& operator=(const StopRequest&) = delete;

    void stop() noexcept { stop_.store(true); }
    void giveUp() noexcept {
        giveUp_.store(true);
        stop_.store(true);
    }
    // A first request stops, a second one gives up (Ctrl+C twice, Stop pressed twice).
    void escalate() noexcept {
        if (stop_.exchange(true))
            giveUp_.store(true);
    }

    bool stopped() const noexcept { return stop_.load(std::memory_order_relaxed); }
    bool givenUp() const noexcept { return giveUp_.load(std::memory_order_relaxed); }
    // Raises cfb::CfbError when the documents in hand are to be given up.
    void throwIfGivenUp() const;

    // The reason recorded for a document given up.
    static constexpr const char* GivenUpReason = "abandoned at the user's request; left as it was";

private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> giveUp_{false};
    static_assert(std::atomic<bool>::is_always_lock_free);
};

} // namespace kelvamor
