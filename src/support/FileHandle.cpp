/*
 * Puts a Windows-style handle interface over FileDescriptor. Each operation reports failure by
 * returning false or -1 instead of throwing, and stores the Windows code both in the handle and as
 * the thread's last error. Every call goes through attempt, which first refuses a closed handle
 * with the EBADF translation, then runs the descriptor operation and catches its EFileError.
 */
#include "support/ErrorCodes.h"
#include "support/FileError.h"
#include "support/WideFiles.h"

#include <cerrno>
#include <span>

#include <sys/stat.h>

namespace kelvamor {

TFileHandle TFileHandle::adopt(int descriptor) noexcept {
    // Takes ownership of the descriptor; a negative one yields a handle already marked
    // ERROR_INVALID_HANDLE.
    TFileHandle handle;
    handle.file_ = FileDescriptor(descriptor, "file");
    handle.error_ = descriptor >= 0 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
    return handle;
}

TFileHandle TFileHandle::failed(std::uint32_t error) noexcept {
    TFileHandle handle;
    handle.error_ = error;
    return handle;
}

TFileHandle::~TFileHandle() {
    close();
}

TFileHandle::TFileHandle(TFileHandle&& other) noexcept : file_(std::move(other.file_)), error_(other.error_) {
    // The source is left looking like a closed handle.
    other.error_ = ERROR_INVALID_HANDLE;
}

TFileHandle& TFileHandle::operator=(TFileHandle&& other) noexcept {
    if (this != &other) {
        close();
        file_ = std::move(other.file_);
        error_ = other.error_;
        other.error_ = ERROR_INVALID_HANDLE;
    }
    return *this;
}

bool TFileHandle::fail(int errnoValue) {
    // Only failures write error_ and the last error; a successful call leaves both as they were.
    error_ = WindowsErrorFromErrno(errnoValue);
    SetWideLastError(error_);
    return false;
}

template <typename Call> bool TFileHandle::attempt(Call call) {
    if (!file_.isOpen())
        return fail(EBADF);
    try {
        call();
        return true;
    } catch (const EFileError& error) {
        return fail(error.ErrorNumber);
    }
}

std::int64_t TFileHandle::read(void* buffer, std::size_t count) {
    std::size_t done = 0;
    const auto bytes = std::span(static_cast<std::uint8_t*>(buffer), count);
    return attempt([&] { done = file_.read(bytes); }) ? static_cast<std::int64_t>(done) : -1;
}

std::int64_t TFileHandle::readAt(std::uint64_t offset, void* buffer, std::size_t count) {
    std::size_t done = 0;
    const auto bytes = std::span(static_cast<std::uint8_t*>(buffer), count);
    return attempt([&] { done = file_.readAt(offset, bytes); }) ? static_cast<std::int64_t>(done) : -1;
}

bool TFileHandle::write(const void* buffer, std::size_t count) {
    return attempt([&] { file_.write(std::span(static_cast<const std::uint8_t*>(buffer), count)); });
}

bool TFileHandle::writeAt(std::uint64_t offset, const void* buffer, std::size_t count) {
    return attempt([&] { file_.writeAt(offset, std::span(static_cast<const std::uint8_t*>(buffer), count)); });
}

bool TFileHandle::seek(std::uint64_t offset) {
    return attempt([&] { file_.seek(offset); });
}

std::int64_t TFileHandle::size() {
    std::uint64_t bytes = 0;
    return attempt([&] { bytes = file_.size(); }) ? static_cast<std::int64_t>(bytes) : -1;
}

bool TFileHandle::resize(std::uint64_t newSize) {
    return attempt([&] { file_.truncate(newSize); });
}

bool TFileHandle::flush() {
    return attempt([&] { file_.sync(); });
}

bool TFileHandle::close() {
    // Closing a closed handle succeeds without touching either error.
    if (!file_.isOpen())
        return true;
    try {
        file_.close();
    } catch (const EFileError& error) {
        // The descriptor is already released even here, since FileDescriptor::close gives it up
        // before the system call.
        return fail(error.ErrorNumber);
    }
    error_ = ERROR_INVALID_HANDLE;
    return true;
}

} // namespace kelvamor
