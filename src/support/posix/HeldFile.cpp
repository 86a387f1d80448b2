#include "support/HeldFile.h"

#include "support/FileError.h"
#include "support/ReadOnlyMode.h"
#include "support/posix/HeldFilePlatform.h"
#include "support/posix/PosixTimes.h"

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
    FileDescriptor file(fd, "file " + path.string());
    auto platform = std::make_unique<Platform>();
    platform->file = std::move(file);
    platform->accessTimeKept = accessTimeKept;

    // The state is taken before the lock: a change made before the lock is had then shows at the
    // swap like any later one.
    platform->identity = FileIdentity::of(platform->file);
    if (!S_ISREG(platform->identity.mode))
        throw EFileError(path.string() + " is not a regular file", EINVAL);
    // Of the flags the file was opened with, only O_NONBLOCK and O_NOATIME can be changed later;
    // the first goes.
    if (::fcntl(fd, F_SETFL, accessTimeKept ? O_NOATIME : 0) != 0)
        throw EFileError("cannot set up " + path.string(), errno);

    HeldFile held(std::move(platform), std::move(path));
    if (tryLock(fd, LOCK_EX))
        held.lock_ = Lock::Exclusive;
    else if (tryLock(fd, LOCK_SH))
        held.lock_ = Lock::Shared;
    const FileIdentity& identity = held.platform_->identity;
    held.writable_ = writable && !IsReadOnlyMode(identity.mode);
    WaitPastChangeTime(identity);
    return held;
}

HeldFile::HeldFile(std::unique_ptr<Platform> platform, std::filesystem::path path)
    : platform_(std::move(platform)), path_(std::move(path)) {}
HeldFile::~HeldFile() = default;
HeldFile::HeldFile(HeldFile&&) noexcept = default;
HeldFile& HeldFile::operator=(HeldFile&&) noexcept = default;

const std::string& HeldFile::what() const {
    return platform_->file.what();
}

std::uint64_t HeldFile::size() const {
    return platform_->file.size();
}

std::size_t HeldFile::readAt(std::uint64_t offset, std::span<std::uint8_t> data) const {
    return platform_->file.readAt(offset, data);
}

FileKey HeldFile::key() const {
    return platform_->identity.key();
}

std::uint64_t HeldFile::openedSize() const {
    return platform_->identity.size;
}

std::uint64_t HeldFile::links() const {
    return platform_->identity.links;
}

FileTimes HeldFile::times() const {
    return {FileTimeOf(platform_->identity.accessed), FileTimeOf(platform_->identity.modified)};
}

bool HeldFile::changedSinceOpened() const {
    try {
        return !FileIdentity::of(platform_->file).unchangedSince(platform_->identity);
    } catch (const EFileError&) {
        return true;
    }
}

void HeldFile::restoreAccessTime() noexcept {
    if (!platform_ || platform_->accessTimeKept || !platform_->file.isOpen())
        return;
    const FileDescriptor& file = platform_->file;
    struct stat now {};
    if (::fstat(file.get(), &now) != 0 || now.st_atim == platform_->identity.accessed)
        return;
    const timespec times[2] = {platform_->identity.accessed, {0, UTIME_OMIT}};
    ::futimens(file.get(), times);
}

} // namespace kelvamor
