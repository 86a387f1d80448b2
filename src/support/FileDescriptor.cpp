/*
 * Owns one POSIX file descriptor plus a description used in error messages, and turns every failed
 * system call into an EFileError carrying errno. Reads and writes are positional and loop until
 * the whole span is done, retrying on EINTR. Moves hand the descriptor over and leave -1 behind,
 * so only one object closes it. copyContent builds on readAt, writeAt and truncate.
 */
#include "support/FileDescriptor.h"

#include "support/FileError.h"

#include <cerrno>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvamor {

namespace {

off_t toOffset(std::uint64_t offset, const std::string& what) {
    // An offset beyond off_t's maximum would turn negative in the cast, so it is refused with
    // EFBIG first.
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
        throw EFileError("offset past the largest file size in " + what, EFBIG);
    return static_cast<off_t>(offset);
}

} // namespace

FileDescriptor::~FileDescriptor() { closeQuietly(); }

FileDescriptor::FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_), what_(std::move(other.what_)) {
    // The source keeps no descriptor, so its destructor closes nothing.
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
    std::size_t done = 0;
    // pread may return fewer bytes than asked, so the loop goes on from where it stopped.
    while (done < data.size()) {
        const ssize_t n = ::pread(fd_, data.data() + done, data.size() - done, toOffset(offset + done, what_));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EFileError("cannot read " + what_, errno);
        }
        // End of file: the count read so far is returned, and it is less than data.size() only
        // here.
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

void FileDescriptor::writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::pwrite(fd_, data.data() + done, data.size() - done, toOffset(offset + done, what_));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EFileError("cannot write " + what_, errno);
        }
        // A regular file that accepts nothing is full; pwrite reports ENOSPC only on the next call.
        if (n == 0)
            throw EFileError("cannot write " + what_, ENOSPC);
        done += static_cast<std::size_t>(n);
    }
}

void FileDescriptor::truncate(std::uint64_t size) {
    // Retried while interrupted; any other error throws.
    while (::ftruncate(fd_, toOffset(size, what_)) != 0)
        if (errno != EINTR)
            throw EFileError("cannot set the size of " + what_, errno);
}

void FileDescriptor::sync() {
    if (::fsync(fd_) != 0)
        throw EFileError("cannot flush " + what_ + " to disk", errno);
}

void FileDescriptor::startWriteback() noexcept {
    // Advice only: sync() still decides whether the data is on disk.
    ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

void FileDescriptor::close() {
    if (fd_ < 0)
        return;
    const int fd = fd_;
    // Cleared before the close call, so that a throw still leaves the object closed and the
    // destructor does not close a number the system may have reused.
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
    // Example: a 2.5 MiB source takes reads of 1 MiB, 1 MiB and 0.5 MiB, then a read of 0 ends the
    // loop. The destination is then cut to 2.5 MiB, dropping any longer old content. Both files
    // are used from offset 0 whatever their current position.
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
