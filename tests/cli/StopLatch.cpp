// Linked into a test build of kelvamor-compact, beside the program's own main(): holds the run at a
// chosen point until the stop signals a test sends have been handled, so that a stop lands at that
// point whatever the speed of the machine. Inert unless its environment names a point:
//   KELVAMOR_LATCH_AT       copy    the first write of a document's new file
//                           verify  the first read of a new file, when it is checked against its document
//                           flush   the first flush of new files to disk, before their batch is swapped in
//   KELVAMOR_LATCH_FILE     a file that gets the line "reached" when the run is held, and the line
//                           "signal" after each signal the program's own handler has taken
//   KELVAMOR_LATCH_SIGNALS  how many signals to wait for (1 if unset)
// The run is held once, by the first thread that gets there, and for at most HoldLimit; then it
// goes on, and the test that failed to signal it fails on its own deadline.

#include "compaction/FileAccessHooks.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace kelvamor {
namespace {

constexpr auto HoldLimit = std::chrono::seconds(30);
constexpr int StopSignalNumbers[] = {SIGINT, SIGTERM, SIGHUP};

// The stop signals. Blocked in every thread of the program from before its first thread starts
// (see ArmedLatch), they wait for the held thread, which takes them one at a time and hands each
// to the handler the program installed, as the system would have. Taken this way, each is handled
// at once, on every build: ThreadSanitizer passes a signal on to the program's handler only at
// points of its own in the thread it landed on, and a signal sent to a held run, delivered the
// ordinary way, was at times never handled at all.
sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : StopSignalNumbers)
        sigaddset(&set, signal);
    return set;
}

// Calls the handler the program installed for signal; ends the run if it installed none.
void handleAsTheProgramWould(int signal) {
    struct sigaction program {};
    sigaction(signal, nullptr, &program);
    if ((program.sa_flags & SA_SIGINFO) || program.sa_handler == SIG_DFL || program.sa_handler == SIG_IGN)
        std::abort(); // the program no longer handles this signal as this latch expects
    program.sa_handler(signal);
}

// The file the test watches, appended to a line at a time.
class Announcement {
public:
    // The test would wait for lines that never come: a file that cannot be written ends the run.
    explicit Announcement(const char* path) : file_(::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600)) {
        if (file_ < 0)
            std::abort();
    }
    ~Announcement() { ::close(file_); }
    Announcement(const Announcement&) = delete;
    Announcement& operator=(const Announcement&) = delete;

    void say(const std::string& line) {
        const std::string text = line + "\n";
        if (::write(file_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            std::abort();
    }

private:
    int file_;
};

class StopLatch {
public:
    StopLatch(std::string announcementPath, int signals)
        : announcementPath_(std::move(announcementPath)), signals_(signals) {}

    // Holds the calling thread the first time it comes here, until the signals were handled.
    void hold() {
        if (used_.exchange(true))
            return;
        Announcement announcement(announcementPath_.c_str());
        announcement.say("reached");
        const sigset_t signals = stopSignals();
        const auto deadline = std::chrono::steady_clock::now() + HoldLimit;
        for (int told = 0; told < signals_ && std::chrono::steady_clock::now() < deadline;) {
            timespec wait{0, 20'000'000};
            const int signal = sigtimedwait(&signals, nullptr, &wait);
            if (signal < 0)
                continue; // nothing yet, or interrupted
            handleAsTheProgramWould(signal);
            announcement.say("signal");
            ++told;
        }
    }

private:
    const std::string announcementPath_;
    const int signals_;
    std::atomic<bool> used_{false};
};

// The hooks of the point the environment names, installed before main() and kept to the end.
struct ArmedLatch {
    std::unique_ptr<StopLatch> latch;
    std::optional<ScopedFileAccessHooks> copy;
    std::optional<ScopedReadHook> verify;
    std::optional<ScopedFlushHook> flush;

    ArmedLatch() {
        const char* point = std::getenv("KELVAMOR_LATCH_AT");
        const char* file = std::getenv("KELVAMOR_LATCH_FILE");
        if (!point || !file)
            return;
        // Blocked here, before the first thread starts, so in every thread the program starts.
        const sigset_t blocked = stopSignals();
        pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
        const char* signals = std::getenv("KELVAMOR_LATCH_SIGNALS");
        latch = std::make_unique<StopLatch>(file, signals ? std::atoi(signals) : 1);
        StopLatch& held = *latch;
        const std::string at = point;
        if (at == "copy")
            copy.emplace(FileAccessHooks{{}, [&held](const DeviceWrite& write) {
                                             if (write.role == DeviceRole::Replacement)
                                                 held.hold();
                                         }});
        else if (at == "verify")
            verify.emplace([&held](const DeviceRead& read) {
                if (read.role == DeviceRole::Replacement)
                    held.hold();
            });
        else if (at == "flush")
            flush.emplace([&held](const std::vector<std::u16string>&) { held.hold(); });
        else
            std::abort(); // a test asked for a point this latch does not know
    }
};

const ArmedLatch armed;

} // namespace
} // namespace kelvamor
