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
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace kelvamor {
namespace {

constexpr auto HoldLimit = std::chrono::seconds(30);
constexpr int StopSignalNumbers[] = {SIGINT, SIGTERM, SIGHUP};

// The program's handlers, called first by ours, so that when a signal is counted here the
// program has already made its stop request. Atomics: ours may run on any thread.
std::atomic<void (*)(int)> programHandlers[NSIG];
std::atomic<int> signalsHandled{0};
static_assert(std::atomic<void (*)(int)>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

extern "C" void afterProgramHandler(int signal) {
    if (void (*const program)(int) = programHandlers[signal].load())
        program(signal);
    signalsHandled.fetch_add(1);
}

// Puts our handler after the program's, which it installs only once it is about to run.
void followProgramHandlers() {
    for (const int signal : StopSignalNumbers) {
        struct sigaction program {};
        sigaction(signal, nullptr, &program);
        if ((program.sa_flags & SA_SIGINFO) || program.sa_handler == SIG_DFL || program.sa_handler == SIG_IGN)
            std::abort(); // the program no longer handles this signal as this latch expects
        programHandlers[signal].store(program.sa_handler);
        struct sigaction ours {};
        ours.sa_handler = afterProgramHandler;
        sigemptyset(&ours.sa_mask);
        sigaction(signal, &ours, nullptr);
    }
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
        followProgramHandlers();
        Announcement announcement(announcementPath_.c_str());
        announcement.say("reached");
        const auto deadline = std::chrono::steady_clock::now() + HoldLimit;
        for (int told = 0; told < signals_ && std::chrono::steady_clock::now() < deadline;) {
            if (signalsHandled.load() > told) {
                announcement.say("signal");
                ++told;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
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
