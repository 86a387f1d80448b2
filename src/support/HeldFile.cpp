#include "support/HeldFile.h"

#include "support/FileError.h"
#include "support/ReadOnlyMode.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvamor {

namespace {

int openRetrying(const char* name, int flags) {
    for (;;) {
        const int fd = ::open(name, flags);
        if (fd >= 0 || errno != EINTR)
            return fd;
    }
}

// O_NOATIME is granted to the file's owner only; anyone else opens without it.
int openKeepingAccessTime(const char* name, int flags, bool& accessTimeKept) {
    int fd = openRetrying(name, flags | O_NOATIME);
    accessTimeKept = fd >= 0;
    if (fd < 0 && errno == EPERM)
        fd = openRetrying(name, flags);
    return fd;
}

bool tryLock(int fd, int operation) {
    for (;;) {
        if (::flock(fd, operation | LOCK_NB) == 0)
            return true;
        if (errno != EINTR)
            return errno != EWOULDBLOCK; // file systems without locks: unguarded, as elsewhere
    }
}

} // namespace

HeldFile HeldFile::open(const std::filesystem::path& name) {
    // A symbolic link is resolved to the file it names (the one to replace); any other name is
    // used as it is, so that resolving does not cost a call per folder of the path.
    std::error_code error;
    struct stat entry {};
    const bool link = ::lstat(name.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode);
    std::filesystem::path path =
        link ? std::filesystem::canonical(name, error) : std::filesystem::absolute(name, error);
    if (error)
        throw EFileError("cannot find " + name.string(), error.value());

    // Non-blocking while opening: a FIFO under a document's name must not hang the run. A name
    // that became a link since it was looked at is not followed (ELOOP).
    const int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (link ? 0 : O_NOFOLLOW);
    bool accessTimeKept = false;
    bool writable = true;
    int fd = openKeepingAccessTime(path.c_str(), O_RDWR | flags, accessTimeKept);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == ETXTBSY || errno == EPERM)) {
        writable = false;
        fd = openKeepingAccessTime(path.c_str(), O_RDONLY | flags, accessTimeKept);
    }
    if (fd < 0)
        throw EFileError("cannot open " + path.string(), errno == EISDIR ? EINVAL : errno);
    // The descriptor's name is made before the path moves into the object: arguments are
    // evaluated in no fixed order, and a path moved first would leave the name empty.
    FileDescriptor file(fd, "file " + path.string());
    HeldFile held(std::move(file), std::move(path));
    held.accessTimeKept_ = accessTimeKept;

    // The state is taken before the lock: a change made before the lock is had then shows at the
    // swap like any later one.
    held.identity_ = FileIdentity::of(held.file_);
    if (!S_ISREG(held.identity_.mode))
        throw EFileError(held.path_.string() + " is not a regular file", EINVAL);
    // Of the flags the file was opened with, only O_NONBLOCK and O_NOATIME can be changed later;
    // the first goes.
    if (::fcntl(fd, F_SETFL, accessTimeKept ? O_NOATIME : 0) != 0)
        throw EFileError("cannot set up " + held.path_.string(), errno);

    if (tryLock(fd, LOCK_EX))
        held.lock_ = Lock::Exclusive;
    else if (tryLock(fd, LOCK_SH))
        held.lock_ = Lock::Shared;
    held.writable_ = writable && !IsReadOnlyMode(held.identity_.mode);
    WaitPastChangeTime(held.identity_);
    return held;
}

bool HeldFile::changedSinceOpened() const {
    try {
        return !FileIdentity::of(file_).unchangedSince(identity_);
    } catch (const EFileError&) {
        return true;
    }
}

void HeldFile::restoreAccessTime() noexcept {
    if (accessTimeKept_ || !file_.isOpen())
        return;
    struct stat now {};
    if (::fstat(file_.get(), &now) != 0 || now.st_atim == identity_.accessed)
        return;
    const timespec times[2] = {identity_.accessed, {0, UTIME_OMIT}};
    ::futimens(file_.get(), times);
}

} // namespace kelvamor
