/*
 * Gives the UTF-16 file layer a Windows-style handle over one FileDescriptor. Each operation runs
 * its descriptor call through attempt, which turns a thrown EFileError into a Windows error code.
 * A failure is stored in error_ and set as the wide last error, and the caller gets -1 or false. A
 * handle holds a Platform only while its descriptor is open. Moving or closing a handle leaves
 * ERROR_INVALID_HANDLE behind, and attempt reports that same code for any handle with no
 * descriptor.
 */
#include "support/ErrorCodes.h"
#include "support/FileError.h"
#include "support/WideFiles.h"
#include "support/posix/FileHandlePlatform.h"

#include <cerrno>
#include <span>

namespace kelvamor {

TFileHandle::TFileHandle() noexcept = default;

// Only an open descriptor is taken, and then the error is cleared; a null Platform or a closed
// descriptor gives an empty handle with the error of a default-constructed one.
TFileHandle TFileHandle::adopt(std::unique_ptr<Platform> file) noexcept {
    TFileHandle handle;
    if (file != nullptr && file->file.isOpen()) {
        handle.file_ = std::move(file);
        handle.error_ = ERROR_SUCCESS;
    }
    return handle;
}

// A handle with no file that remembers why opening failed; the code is not set as the wide last
// error here.
TFileHandle TFileHandle::failed(std::uint32_t error) noexcept {
    TFileHandle handle;
    handle.error_ = error;
    return handle;
}

TFileHandle::~TFileHandle() {
    close();
}

TFileHandle::TFileHandle(TFileHandle&& other) noexcept : file_(std::move(other.file_)), error_(other.error_) {
    // The moved-from handle has no file left, and later calls on it report ERROR_INVALID_HANDLE.
    other.error_ = ERROR_INVALID_HANDLE;
}

TFileHandle& TFileHandle::operator=(TFileHandle&& other) noexcept {
    if (this != &other) {
        // Closing first keeps this handle's own descriptor from leaking; a failing close is only
        // recorded.
        close();
        file_ = std::move(other.file_);
        error_ = other.error_;
        other.error_ = ERROR_INVALID_HANDLE;
    }
    return *this;
}

// Returns false so that callers can write `return fail(code)`.
bool TFileHandle::fail(std::uint32_t error) {
    error_ = error;
    SetWideLastError(error_);
    return false;
}

namespace {

// Runs a FileDescriptor call on the handle's descriptor; the Windows code of its EFileError, or
// ERROR_SUCCESS.
template <typename Call> std::uint32_t attempt(TFileHandle::Platform* file, Call call) {
    // A handle that was moved from, closed or never opened.
    if (file == nullptr)
        return ERROR_INVALID_HANDLE;
    try {
        call(file->file);
        return ERROR_SUCCESS;
    } catch (const EFileError& error) {
        // Only EFileError is caught and its system error number mapped; any other exception passes
        // through.
        return WindowsErrorFromErrno(error.ErrorNumber);
    }
}

} // namespace

std::int64_t TFileHandle::read(void* buffer, std::size_t count) {
    std::size_t done = 0;
    const auto bytes = std::span(static_cast<std::uint8_t*>(buffer), count);
    const std::uint32_t error = attempt(file_.get(), [&](FileDescriptor& file) { done = file.read(bytes); });
    // The comma expression records the error and yields -1, so -1 is the only failure value, while
    // a read at the end of the file returns 0.
    return error == ERROR_SUCCESS ? static_cast<std::int64_t>(done) : (fail(error), -1);
}

std::int64_t TFileHandle::readAt(std::uint64_t offset, void* buffer, std::size_t count) {
    std::size_t done = 0;
    const auto bytes = std::span(static_cast<std::uint8_t*>(buffer), count);
    const std::uint32_t error = attempt(file_.get(), [&](FileDescriptor& file) { done = file.readAt(offset, bytes); });
    return error == ERROR_SUCCESS ? static_cast<std::int64_t>(done) : (fail(error), -1);
}

bool TFileHandle::write(const void* buffer, std::size_t count) {
    return succeeded(attempt(file_.get(), [&](FileDescriptor& file) {
        file.write(std::span(static_cast<const std::uint8_t*>(buffer), count));
    }));
}

bool TFileHandle::writeAt(std::uint64_t offset, const void* buffer, std::size_t count) {
    return succeeded(attempt(file_.get(), [&](FileDescriptor& file) {
        file.writeAt(offset, std::span(static_cast<const std::uint8_t*>(buffer), count));
    }));
}

bool TFileHandle::seek(std::uint64_t offset) {
    return succeeded(attempt(file_.get(), [&](FileDescriptor& file) { file.seek(offset); }));
}

std::int64_t TFileHandle::size() {
    std::uint64_t bytes = 0;
    const std::uint32_t error = attempt(file_.get(), [&](FileDescriptor& file) { bytes = file.size(); });
    return error == ERROR_SUCCESS ? static_cast<std::int64_t>(bytes) : (fail(error), -1);
}

bool TFileHandle::resize(std::uint64_t newSize) {
    return succeeded(attempt(file_.get(), [&](FileDescriptor& file) { file.truncate(newSize); }));
}

bool TFileHandle::flush() {
    return succeeded(attempt(file_.get(), [&](FileDescriptor& file) { file.sync(); }));
}

bool TFileHandle::close() {
    if (file_ == nullptr)
        return true;
    // The Platform is moved out before closing, so the handle is already empty if close throws;
    // FileDescriptor::close forgets the descriptor before the call, so it is gone either way.
    const std::unique_ptr<Platform> file = std::move(file_);
    error_ = ERROR_INVALID_HANDLE;
    try {
        file->file.close();
    } catch (const EFileError& error) {
        // The destructor ignores this false; only explicit callers of close see a failing close.
        return fail(WindowsErrorFromErrno(error.ErrorNumber));
    }
    return true;
}

} // namespace kelvamor
