#include "support/posix/FileDescriptor.h"

#include "support/FileError.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace kelvamor {

namespace {

off_t toOffset(std::uint64_t offset, const std::string& what) {
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
        throw EFileError("offset past the largest file size in " + what, EFBIG);
    return static_cast<off_t>(offset);
}

// Whether syncfs() reports the write errors of the file system it flushes (Linux 5.8 and later).
bool syncfsReportsErrors() {
    static const bool reports = [] {
        utsname system{};
        int major = 0;
        int minor = 0;
        return ::uname(&system) == 0 && std::sscanf(system.release, "%d.%d", &major, &minor) == 2 &&
               (major > 5 || (major == 5 && minor >= 8));
    }();
    return reports;
}

// Local file systems whose syncfs() writes back every file and flushes the disk's cache (tmpfs has
// nothing to flush). Network and user-space file systems may treat the call as a hint, or ignore it.
bool flushesWholeFileSystem(int fd) {
    struct statfs info {};
    if (::fstatfs(fd, &info) != 0)
        return false;
    switch (static_cast<unsigned long>(info.f_type)) {
    case EXT4_SUPER_MAGIC: // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC:
        return true;
    default:
        return false;
    }
}

} // namespace

// Moves count bytes by calling step(bytes done so far, piece size) until all are moved, retrying
// after signals and short transfers; one system call moves at most 1 GiB (Linux caps a transfer a
// little below 2 GiB). Returns the bytes moved: fewer only when a read reaches the end of the
// file. A write that moves nothing means the file is full (pwrite reports ENOSPC only on the next
// call). Throws EFileError naming the read or write.
template <typename Step> std::size_t FileDescriptor::transferAll(std::size_t count, bool writing, Step step) const {
    constexpr std::size_t MaxTransfer = std::size_t{1} << 30;
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = step(done, std::min(count - done, MaxTransfer));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EFileError((writing ? "cannot write " : "cannot read ") + what_, errno);
        }
        if (n == 0) {
            if (writing)
                throw EFileError("cannot write " + what_, ENOSPC);
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

FileDescriptor::~FileDescriptor() {
    closeQuietly();
}

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_), what_(std::move(other.what_)) {
    other.fd_ = -1;
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        closeQuietly();
        fd_ = other.fd_;
        what_ = std::move(other.what_);
        other.fd_ = -1;
    }
    return *this;
}

std::uint64_t FileDescriptor::size() const {
    struct stat info {};
    if (::fstat(fd_, &info) != 0)
        throw EFileError("cannot read the size of " + what_, errno);
    return static_cast<std::uint64_t>(info.st_size);
}

std::size_t FileDescriptor::readAt(std::uint64_t offset, std::span<std::uint8_t> data) const {
    return transferAll(data.size(), false, [&](std::size_t done, std::size_t piece) {
        return ::pread(fd_, data.data() + done, piece, toOffset(offset + done, what_));
    });
}

void FileDescriptor::writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) {
    transferAll(data.size(), true, [&](std::size_t done, std::size_t piece) {
        return ::pwrite(fd_, data.data() + done, piece, toOffset(offset + done, what_));
    });
}

std::optional<std::uint64_t> FileDescriptor::copyFrom(const FileDescriptor& source, std::uint64_t sourceOffset,
                                                      std::uint64_t offset, std::uint64_t length) {
    constexpr std::uint64_t MaxTransfer = std::uint64_t{1} << 30;
    loff_t from = toOffset(sourceOffset, source.what_);
    loff_t to = toOffset(offset, what_);
    std::uint64_t done = 0;
    while (done < length) {
        const ssize_t n = ::copy_file_range(source.fd_, &from, fd_, &to,
                                            static_cast<std::size_t>(std::min(length - done, MaxTransfer)), 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const bool unsupported = errno == EXDEV || errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL;
            if (unsupported && done == 0)
                return std::nullopt;
            throw EFileError("cannot copy " + source.what_ + " into " + what_, errno);
        }
        if (n == 0)
            break; // the end of source
        done += static_cast<std::uint64_t>(n);
    }
    return done;
}

std::size_t FileDescriptor::read(std::span<std::uint8_t> data) {
    return transferAll(data.size(), false,
                       [&](std::size_t done, std::size_t piece) { return ::read(fd_, data.data() + done, piece); });
}

void FileDescriptor::write(std::span<const std::uint8_t> data) {
    transferAll(data.size(), true,
                [&](std::size_t done, std::size_t piece) { return ::write(fd_, data.data() + done, piece); });
}

void FileDescriptor::seek(std::uint64_t offset) {
    if (::lseek(fd_, toOffset(offset, what_), SEEK_SET) < 0)
        throw EFileError("cannot seek in " + what_, errno);
}

void FileDescriptor::truncate(std::uint64_t size) {
    while (::ftruncate(fd_, toOffset(size, what_)) != 0)
        if (errno != EINTR)
            throw EFileError("cannot set the size of " + what_, errno);
}

void FileDescriptor::sync() {
    if (::fsync(fd_) != 0)
        throw EFileError("cannot flush " + what_ + " to disk", errno);
}

bool FileDescriptor::fileSystemSyncReliable() const {
    return syncfsReportsErrors() && flushesWholeFileSystem(fd_);
}

bool FileDescriptor::syncFileSystem() const {
    if (::syncfs(fd_) == 0)
        return true;
    if (errno == ENOSYS)
        return false;
    throw EFileError("cannot flush the file system of " + what_ + " to disk", errno);
}

void FileDescriptor::startWriteback() noexcept {
    // Advice only: sync() still decides whether the data is on disk.
    ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

void FileDescriptor::startWriteback(std::uint64_t offset, std::uint64_t length) noexcept {
    ::sync_file_range(fd_, static_cast<off64_t>(offset), static_cast<off64_t>(length), SYNC_FILE_RANGE_WRITE);
}

void FileDescriptor::close() {
    if (fd_ < 0)
        return;
    const int fd = fd_;
    fd_ = -1;
    // After close() the descriptor is gone whatever it answers, EINTR included: never retry.
    if (::close(fd) != 0 && errno != EINTR)
        throw EFileError("cannot close " + what_, errno);
}

void FileDescriptor::closeQuietly() noexcept {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void copyContent(const FileDescriptor& source, FileDescriptor& destination) {
    std::vector<std::uint8_t> buffer(1u << 20);
    std::uint64_t offset = 0;
    for (;;) {
        const std::size_t n = source.readAt(offset, buffer);
        if (n == 0)
            break;
        destination.writeAt(offset, std::span<const std::uint8_t>(buffer.data(), n));
        offset += n;
    }
    destination.truncate(offset);
}

} // namespace kelvamor
