/*
 * Sends SIGINT to the interrupt handler, and SIGTERM and SIGHUP to the terminate handler; SIGPIPE
 * is ignored. InstallStopEvents stores both handlers before it installs the actions, so a signal
 * that arrives finds either a handler or null, and null makes it do nothing.
 */
#include "support/StopEvents.h"

#include <atomic>
#include <csignal>

namespace kelvamor {

namespace {

std::atomic<StopEventHandler> interruptHandler{nullptr};
std::atomic<StopEventHandler> terminateHandler{nullptr};
// Signal handlers may read only lock-free atomics, so the loads in onInterrupt and onTerminate
// stay safe inside a handler.
static_assert(std::atomic<StopEventHandler>::is_always_lock_free);

extern "C" void onInterrupt(int) {
    if (const StopEventHandler handler = interruptHandler.load())
        handler();
}

extern "C" void onTerminate(int) {
    if (const StopEventHandler handler = terminateHandler.load())
        handler();
}

void handle(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

} // namespace

void InstallStopEvents(StopEventHandler interrupt, StopEventHandler terminate) {
    interruptHandler.store(interrupt);
    terminateHandler.store(terminate);
    handle(SIGINT, onInterrupt);
    handle(SIGTERM, onTerminate);
    handle(SIGHUP, onTerminate);
    handle(SIGPIPE, SIG_IGN);
}

void DeliverStopEvent(int systemEvent) {
    std::raise(systemEvent);
}

} // namespace kelvamor
