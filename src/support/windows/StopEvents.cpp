// The console's control events: Ctrl+C interrupts; Ctrl+Break, closing the console window,
// logging off and shutting down terminate.
#include "support/StopEvents.h"

#include <atomic>
#include <cstdint>

#include "support/windows/OwnedHandle.h"
#include "support/windows/Win32.h"

namespace kelvamor {

namespace {

std::atomic<StopEventHandler> interruptHandler{nullptr};
std::atomic<StopEventHandler> terminateHandler{nullptr};
static_assert(std::atomic<StopEventHandler>::is_always_lock_free);

// How long the handler of a closed console or an ending session keeps the program alive (the
// system ends it itself after about five seconds, or twenty at shutdown): the run gives up its
// documents meanwhile and the program ends on its own.
constexpr DWORD EndingGrace = 30'000;

BOOL WINAPI onControl(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
        if (const StopEventHandler handler = interruptHandler.load())
            handler();
        return TRUE;
    case CTRL_BREAK_EVENT:
        if (const StopEventHandler handler = terminateHandler.load())
            handler();
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        if (const StopEventHandler handler = terminateHandler.load())
            handler();
        // Returning would let the system end the program at once, with its temporaries in place.
        ::Sleep(EndingGrace);
        return TRUE;
    default:
        return FALSE;
    }
}

DWORD WINAPI deliver(void* event) {
    onControl(static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(event)));
    return 0;
}

} // namespace

void InstallStopEvents(StopEventHandler interrupt, StopEventHandler terminate) {
    interruptHandler.store(interrupt);
    terminateHandler.store(terminate);
    ::SetConsoleCtrlHandler(onControl, TRUE);
}

void DeliverStopEvent(int systemEvent) {
    // As the system does: in a thread of its own.
    void* event = reinterpret_cast<void*>(static_cast<std::uintptr_t>(systemEvent));
    if (HANDLE started = ::CreateThread(nullptr, 0, deliver, event, 0, nullptr)) {
        const OwnedHandle thread(started);
        ::WaitForSingleObject(thread.get(), 1000);
    }
}

} // namespace kelvamor
