#include "support/ClosingProcess.h"

#include "support/HeldFile.h"
#include "support/posix/HeldFilePlatform.h"

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <mutex>
#include <vector>

namespace kelvamor {

namespace {

// The closing processes not yet waited for: each is waited for without blocking at the next hand
// over (a process that ends before the program leaves no trace once the program ends either).
class Children {
public:
    void add(pid_t pid) {
        const std::lock_guard lock(mutex_);
        reapFinished();
        children_.push_back(pid);
    }

private:
    void reapFinished() {
        std::erase_if(children_, [](pid_t pid) {
            const pid_t done = ::waitpid(pid, nullptr, WNOHANG);
            return done == pid || (done < 0 && errno != EINTR); // ECHILD: waited for elsewhere
        });
    }

    std::mutex mutex_;
    std::vector<pid_t> children_;
};

Children& children() {
    static Children instance;
    return instance;
}

// In the closing process, which a program of several threads forked: system calls only, made
// directly (no library state, no interceptor of a sanitizer, may be used there).
void closeRange(unsigned from, unsigned to, unsigned openLimit) {
    if (from > to)
        return;
    if (::syscall(SYS_close_range, from, to, 0) == 0)
        return;
    for (unsigned fd = from; fd <= std::min(to, openLimit); ++fd) // kernels before 5.9
        ::syscall(SYS_close, fd);
}

[[noreturn]] void runClosingProcess(int file, int signal, unsigned openLimit) {
    // Nothing of the program but the two descriptors stays open here: not its output (whoever reads
    // it would wait for this process), not its other files (their locks would outlive the program's
    // own close).
    const unsigned low = static_cast<unsigned>(std::min(file, signal));
    const unsigned high = static_cast<unsigned>(std::max(file, signal));
    if (low > 0)
        closeRange(0, low - 1, openLimit);
    if (high > low + 1)
        closeRange(low + 1, high - 1, openLimit);
    closeRange(high + 1, UINT_MAX, openLimit);
    // The program closes its copy of the file, then the other end of signal: read returns 0.
    char byte;
    ::syscall(SYS_read, signal, &byte, 1);
    ::syscall(SYS_close, file); // the last close: the blocks are freed here
    ::syscall(SYS_exit_group, 0);
    __builtin_unreachable();
}

} // namespace

std::unique_ptr<HeldFile> ClosingProcess::hand(std::unique_ptr<HeldFile> file) noexcept {
    if (!file || file->openedSize() < MinimumSize)
        return file;
    const int fd = file->platform().file.get();
    int signal[2];
    if (fd < 0 || ::pipe2(signal, O_CLOEXEC) != 0)
        return file;
    rlimit limit{};
    const unsigned openLimit = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                                   ? static_cast<unsigned>(std::min<rlim_t>(limit.rlim_cur, 1u << 20))
                                   : 1u << 16;
    // The closing process starts with every signal blocked, so that no handler of the program's
    // ever runs there (with the program's descriptors still open, before they are closed).
    sigset_t all, previous;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &previous);
    // _Fork, not fork: no handler registered by a library runs in a child that only closes a file.
    const pid_t pid = ::_Fork();
    if (pid == 0)
        runClosingProcess(fd, signal[0], openLimit);
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ::close(signal[0]);
    if (pid < 0) {
        ::close(signal[1]);
        return file;
    }
    file.reset(); // the program's copy: not the last one, so this does not wait
    ::close(signal[1]);
    try {
        children().add(pid);
    } catch (...) {
        // No memory to remember it: it stays a zombie until the program ends.
    }
    return nullptr;
}

} // namespace kelvamor
