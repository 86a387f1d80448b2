// Linked into a test build of kelvamor-compact.exe, beside the program's own main(): holds the run
// at the first write of a document's new file and there delivers the console control events its
// environment names, one after the other, to the handler the program installed, as the system
// would (in a thread of their own). A console window's events cannot be sent under Wine, whose
// test runs have no console (GenerateConsoleCtrlEvent fails there): this is how the tests reach the
// handler. Inert unless its environment arms it:
//   KELVAMOR_LATCH_EVENTS   the CTRL_* numbers, comma-separated (0 Ctrl+C, 1 Ctrl+Break, 2 close,
//                           5 logoff, 6 shutdown)
// The run goes on once the events were delivered; it is held once, by the first thread that gets
// there.

#include "compaction/FileAccessHooks.h"
#include "support/StopEvents.h"

#include <atomic>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace kelvamor {
namespace {

std::vector<int> armedEvents() {
    std::vector<int> events;
    const char* named = std::getenv("KELVAMOR_LATCH_EVENTS");
    if (!named)
        return events;
    std::istringstream list(named);
    for (std::string event; std::getline(list, event, ',');)
        events.push_back(std::stoi(event));
    return events;
}

struct ArmedLatch {
    std::vector<int> events = armedEvents();
    std::atomic<bool> used{false};
    std::optional<ScopedFileAccessHooks> copy;

    ArmedLatch() {
        if (events.empty())
            return;
        copy.emplace(FileAccessHooks{{}, [this](const DeviceWrite& write) {
                                         if (write.role != DeviceRole::Replacement || used.exchange(true))
                                             return;
                                         for (const int event : events)
                                             DeliverStopEvent(event);
                                     }});
    }
};

ArmedLatch armed;

} // namespace
} // namespace kelvamor
