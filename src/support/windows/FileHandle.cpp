/*
 * Owns one Win32 file handle and keeps in error_ the code of its last failure. A handle comes from
 * adopt (success) or failed (a stored error), and the destructor, a move assignment and close give
 * the handle back. Each operation first checks valid(); failures go through fail, which stores the
 * code and also sets the layer's last error. Reads and writes go through readFully and writeFully,
 * which loop until the whole count has moved.
 */
#include "support/ErrorCodes.h"
#include "support/WideFiles.h"
#include "support/windows/FileHandlePlatform.h"

#include <algorithm>

#include "support/windows/Win32.h"

namespace kelvamor {

namespace {

// The most one ReadFile or WriteFile call moves (its count is 32 bits).
constexpr std::size_t LargestTransfer = 1u << 30;

// Reads at the file's position (offset null) or at an offset, until count bytes or the end;
// ERROR_SUCCESS or the failure. A read or write at an offset leaves the handle's position after the
// bytes it moved (a synchronous handle's OVERLAPPED offset does that), unlike pread and pwrite: the
// layer's callers use either positions or offsets on one handle, never both.
std::uint32_t readFully(HANDLE file, const std::uint64_t* offset, std::uint8_t* buffer, std::size_t count,
                        std::size_t& done) {
    done = 0;
    // A read returns what is there up to the end of the file, and count may be 0. done holds the
    // bytes moved when the loop stops.
    while (done < count) {
        // A 3 GiB request takes three calls of 1 GiB each, since the rest can exceed what a DWORD
        // holds.
        const DWORD piece = static_cast<DWORD>(std::min(count - done, LargestTransfer));
        OVERLAPPED at{};
        if (offset != nullptr) {
            const std::uint64_t position = *offset + done;
            // Position 0x100000010 splits into Offset 0x10 and OffsetHigh 1.
            at.Offset = static_cast<DWORD>(position & 0xFFFFFFFFu);
            at.OffsetHigh = static_cast<DWORD>(position >> 32);
        }
        DWORD got = 0;
        if (!::ReadFile(file, buffer + done, piece, &got, offset != nullptr ? &at : nullptr)) {
            const DWORD error = ::GetLastError();
            // Reading at an offset past the end fails with ERROR_HANDLE_EOF, and this counts as
            // the end: the bytes read so far are the result.
            if (error == ERROR_HANDLE_EOF)
                return ERROR_SUCCESS;
            return error;
        }
        // A synchronous read of 0 bytes means the end of the file, and without this check the loop
        // would never end.
        if (got == 0)
            return ERROR_SUCCESS;
        done += got;
    }
    return ERROR_SUCCESS;
}

std::uint32_t writeFully(HANDLE file, const std::uint64_t* offset, const std::uint8_t* buffer, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const DWORD piece = static_cast<DWORD>(std::min(count - done, LargestTransfer));
        OVERLAPPED at{};
        if (offset != nullptr) {
            const std::uint64_t position = *offset + done;
            at.Offset = static_cast<DWORD>(position & 0xFFFFFFFFu);
            at.OffsetHigh = static_cast<DWORD>(position >> 32);
        }
        DWORD written = 0;
        if (!::WriteFile(file, buffer + done, piece, &written, offset != nullptr ? &at : nullptr))
            return ::GetLastError();
        // A write that moves nothing yet reports no failure would loop forever, so it is reported
        // as a full disk.
        if (written == 0)
            return ERROR_DISK_FULL;
        done += written;
    }
    return ERROR_SUCCESS;
}

HANDLE handleOf(TFileHandle::Platform* file) {
    return file != nullptr ? static_cast<HANDLE>(file->handle) : INVALID_HANDLE_VALUE;
}

} // namespace

TFileHandle::TFileHandle() noexcept = default;

TFileHandle TFileHandle::adopt(std::unique_ptr<Platform> file) noexcept {
    TFileHandle handle;
    // Both null and INVALID_HANDLE_VALUE are rejected, because Win32 calls report a failed open
    // with either one. A rejected file leaves the handle in its default state.
    if (file != nullptr && file->handle != nullptr && file->handle != INVALID_HANDLE_VALUE) {
        handle.file_ = std::move(file);
        handle.error_ = ERROR_SUCCESS;
    }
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
    // A handle that has been moved from reports ERROR_INVALID_HANDLE as its error.
    other.error_ = ERROR_INVALID_HANDLE;
}

TFileHandle& TFileHandle::operator=(TFileHandle&& other) noexcept {
    if (this != &other) {
        // The handle's own file is closed before it takes the other one, and the self-move check
        // keeps it from closing the file it is about to take.
        close();
        file_ = std::move(other.file_);
        error_ = other.error_;
        other.error_ = ERROR_INVALID_HANDLE;
    }
    return *this;
}

bool TFileHandle::fail(std::uint32_t error) {
    error_ = error;
    SetWideLastError(error_);
    // Returning false lets callers write "return fail(...)" and "call || fail(...)". The comma
    // operator (fail(...), -1) does the same for results that are counts.
    return false;
}

std::int64_t TFileHandle::read(void* buffer, std::size_t count) {
    if (!valid())
        return fail(ERROR_INVALID_HANDLE), -1;
    std::size_t done = 0;
    const std::uint32_t error =
        readFully(handleOf(file_.get()), nullptr, static_cast<std::uint8_t*>(buffer), count, done);
    return succeeded(error) ? static_cast<std::int64_t>(done) : -1;
}

std::int64_t TFileHandle::readAt(std::uint64_t offset, void* buffer, std::size_t count) {
    if (!valid())
        return fail(ERROR_INVALID_HANDLE), -1;
    std::size_t done = 0;
    const std::uint32_t error =
        readFully(handleOf(file_.get()), &offset, static_cast<std::uint8_t*>(buffer), count, done);
    return succeeded(error) ? static_cast<std::int64_t>(done) : -1;
}

bool TFileHandle::write(const void* buffer, std::size_t count) {
    if (!valid())
        return fail(ERROR_INVALID_HANDLE);
    return succeeded(writeFully(handleOf(file_.get()), nullptr, static_cast<const std::uint8_t*>(buffer), count));
}

bool TFileHandle::writeAt(std::uint64_t offset, const void* buffer, std::size_t count) {
    if (!valid())
        return fail(ERROR_INVALID_HANDLE);
    return succeeded(writeFully(handleOf(file_.get()), &offset, static_cast<const std::uint8_t*>(buffer), count));
}

bool TFileHandle::seek(std::uint64_t offset) {
    if (!valid())
        return fail(ERROR_INVALID_HANDLE);
    // An offset above INT64_MAX would turn negative in the signed LONGLONG that SetFilePointerEx
    // takes.
    if (offset > static_cast<std::uint64_t>(INT64_MAX))
        return fail(ERROR_NEGATIVE_SEEK);
    LARGE_INTEGER distance{};
    distance.QuadPart = static_cast<LONGLONG>(offset);
    return ::SetFilePointerEx(handleOf(file_.get()), distance, nullptr, FILE_BEGIN) || fail(::GetLastError());
}

std::int64_t TFileHandle::size() {
    if (!valid())
        return fail(ERROR_INVALID_HANDLE), -1;
    LARGE_INTEGER bytes{};
    if (!::GetFileSizeEx(handleOf(file_.get()), &bytes))
        return fail(::GetLastError()), -1;
    return bytes.QuadPart;
}

bool TFileHandle::resize(std::uint64_t newSize) {
    if (!valid())
        return fail(ERROR_INVALID_HANDLE);
    // A size above INT64_MAX would become a negative end of file, so it is refused the same way as
    // a seek.
    if (newSize > static_cast<std::uint64_t>(INT64_MAX))
        return fail(ERROR_INVALID_PARAMETER);
    // The end of the file moves; the handle's position stays where it was (as with ftruncate).
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(newSize);
    return ::SetFileInformationByHandle(handleOf(file_.get()), FileEndOfFileInfo, &end, sizeof end) ||
           fail(::GetLastError());
}

bool TFileHandle::flush() {
    if (!valid())
        return fail(ERROR_INVALID_HANDLE);
    return ::FlushFileBuffers(handleOf(file_.get())) || fail(::GetLastError());
}

bool TFileHandle::close() {
    if (file_ == nullptr)
        return true;
    // file_ is emptied before CloseHandle is called, so even when the close fails, a later close
    // or the destructor does not close the same handle again.
    const std::unique_ptr<Platform> file = std::move(file_);
    error_ = ERROR_INVALID_HANDLE;
    return ::CloseHandle(static_cast<HANDLE>(file->handle)) || fail(::GetLastError());
}

} // namespace kelvamor
