#include <algorithm>
#include <cerrno>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#include "support/ErrorCodes.h"
#include "support/WideFiles.h"

namespace kelvamor {

namespace {
// One system call moves at most this much (Linux caps a transfer a little below 2 GiB).
constexpr std::size_t MaxTransfer = std::size_t{1} << 30;

// Moves count bytes by calling step(bytes done so far, piece size) until all are moved, retrying
// after signals and short transfers. Returns the bytes moved, or -1 with errno set. A call that
// moves nothing ends a read (end of file) and fails a write (no space left).
template <typename Step>
std::int64_t transferAll(std::size_t count, bool writing, Step step)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = step(done, std::min(count - done, MaxTransfer));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (n == 0) {
            if (writing) {
                errno = ENOSPC;
                return -1;
            }
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

// Whether a file position can be passed to the system; sets errno to errorIfNot when not.
bool offsetFits(std::uint64_t position, int errorIfNot)
{
    if (position <= static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
        return true;
    }
    errno = errorIfNot;
    return false;
}
}

TFileHandle TFileHandle::adopt(int descriptor) noexcept
{
    TFileHandle handle;
    handle.descriptor_ = descriptor;
    handle.error_ = descriptor >= 0 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
    return handle;
}

TFileHandle TFileHandle::failed(std::uint32_t error) noexcept
{
    TFileHandle handle;
    handle.error_ = error;
    return handle;
}

TFileHandle::~TFileHandle()
{
    close();
}

TFileHandle::TFileHandle(TFileHandle&& other) noexcept : descriptor_(other.descriptor_), error_(other.error_)
{
    other.descriptor_ = -1;
    other.error_ = ERROR_INVALID_HANDLE;
}

TFileHandle& TFileHandle::operator=(TFileHandle&& other) noexcept
{
    if (this != &other) {
        close();
        descriptor_ = other.descriptor_;
        error_ = other.error_;
        other.descriptor_ = -1;
        other.error_ = ERROR_INVALID_HANDLE;
    }
    return *this;
}

bool TFileHandle::fail(int errnoValue)
{
    error_ = WindowsErrorFromErrno(errnoValue);
    SetWideLastError(error_);
    return false;
}

std::int64_t TFileHandle::read(void* buffer, std::size_t count)
{
    auto* bytes = static_cast<char*>(buffer);
    const std::int64_t done = transferAll(count, false, [&](std::size_t at, std::size_t piece) {
        return ::read(descriptor_, bytes + at, piece);
    });
    return done >= 0 ? done : (fail(errno), -1);
}

std::int64_t TFileHandle::readAt(std::uint64_t offset, void* buffer, std::size_t count)
{
    auto* bytes = static_cast<char*>(buffer);
    const std::int64_t done = transferAll(count, false, [&](std::size_t at, std::size_t piece) -> ssize_t {
        if (!offsetFits(offset + at, EINVAL)) {
            return -1;
        }
        return ::pread(descriptor_, bytes + at, piece, static_cast<off_t>(offset + at));
    });
    return done >= 0 ? done : (fail(errno), -1);
}

bool TFileHandle::write(const void* buffer, std::size_t count)
{
    const auto* bytes = static_cast<const char*>(buffer);
    return transferAll(count, true, [&](std::size_t at, std::size_t piece) {
        return ::write(descriptor_, bytes + at, piece);
    }) >= 0 || fail(errno);
}

bool TFileHandle::writeAt(std::uint64_t offset, const void* buffer, std::size_t count)
{
    const auto* bytes = static_cast<const char*>(buffer);
    return transferAll(count, true, [&](std::size_t at, std::size_t piece) -> ssize_t {
        if (!offsetFits(offset + at, EFBIG)) {
            return -1;
        }
        return ::pwrite(descriptor_, bytes + at, piece, static_cast<off_t>(offset + at));
    }) >= 0 || fail(errno);
}

bool TFileHandle::seek(std::uint64_t offset)
{
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
        return fail(EINVAL);
    }
    return ::lseek(descriptor_, static_cast<off_t>(offset), SEEK_SET) >= 0 || fail(errno);
}

std::int64_t TFileHandle::size()
{
    struct stat info {};
    if (::fstat(descriptor_, &info) != 0) {
        fail(errno);
        return -1;
    }
    return static_cast<std::int64_t>(info.st_size);
}

bool TFileHandle::resize(std::uint64_t newSize)
{
    if (newSize > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
        return fail(EFBIG);
    }
    while (::ftruncate(descriptor_, static_cast<off_t>(newSize)) != 0) {
        if (errno != EINTR) {
            return fail(errno);
        }
    }
    return true;
}

bool TFileHandle::flush()
{
    return ::fsync(descriptor_) == 0 || fail(errno);
}

bool TFileHandle::close()
{
    if (descriptor_ < 0) {
        return true;
    }
    // Never retried: on Linux the descriptor is gone even when close reports EINTR.
    const int result = ::close(descriptor_);
    const int closeErrno = errno;
    descriptor_ = -1;
    if (result != 0 && closeErrno != EINTR) {
        return fail(closeErrno);
    }
    error_ = ERROR_INVALID_HANDLE;
    return true;
}

} // namespace kelvamor
