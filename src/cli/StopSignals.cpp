#include "cli/StopSignals.h"

#include "compaction/StopRequest.h"
#include "support/StopEvents.h"

#include <atomic>

namespace kelvamor {

namespace {

// Every signal is counted first and then passed to the published request, if any; publish()
// stores the request first and then passes on what was counted. Whichever order the two meet in,
// one of them sees the other: a signal is never lost.
std::atomic<int> interrupts{0};
std::atomic<bool> terminated{false};
std::atomic<StopRequest*> published{nullptr};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<StopRequest*>::is_always_lock_free);

void passOn(StopRequest& request) {
    const int count = interrupts.load();
    if (terminated.load() || count >= 2)
        request.giveUp();
    else if (count == 1)
        request.stop();
}

void onInterrupt() {
    interrupts.fetch_add(1);
    if (StopRequest* request = published.load())
        passOn(*request);
}

void onTerminate() {
    terminated.store(true);
    if (StopRequest* request = published.load())
        passOn(*request);
}

} // namespace

void StopSignals::install() {
    InstallStopEvents(onInterrupt, onTerminate);
}

void StopSignals::publish(StopRequest& request) {
    published.store(&request);
    passOn(request);
}

void StopSignals::withdraw() {
    published.store(nullptr);
}

} // namespace kelvamor
