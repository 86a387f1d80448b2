#include "cli/StopSignals.h"

#include "compaction/StopRequest.h"

#include <atomic>
#include <csignal>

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

extern "C" void onInterrupt(int) {
    interrupts.fetch_add(1);
    if (StopRequest* request = published.load())
        passOn(*request);
}

extern "C" void onTerminate(int) {
    terminated.store(true);
    if (StopRequest* request = published.load())
        passOn(*request);
}

void handle(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

} // namespace

void StopSignals::install() {
    handle(SIGINT, onInterrupt);
    handle(SIGTERM, onTerminate);
    handle(SIGHUP, onTerminate);
}

void StopSignals::publish(StopRequest& request) {
    published.store(&request);
    passOn(request);
}

void StopSignals::withdraw() {
    published.store(nullptr);
}

} // namespace kelvamor
