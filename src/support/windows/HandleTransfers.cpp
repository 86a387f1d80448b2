/*
 * Positional reads and writes on a Windows handle, each passing its offset in an OVERLAPPED so
 * that no shared file pointer is used. Large spans are cut into pieces of at most MaxTransfer
 * bytes, and failures become a SystemFailure that carries the text and the system error.
 * HandleCopyContent uses the read and write calls to copy one file over another.
 */
#include "support/windows/HandleTransfers.h"

#include "support/windows/SystemErrors.h"

#include <algorithm>
#include <vector>

namespace kelvamor {

namespace {

// 1 GiB, so each piece fits the DWORD length that ReadFile and WriteFile take; a 3 GiB span goes
// in three calls.
constexpr std::size_t MaxTransfer = std::size_t{1} << 30;

OVERLAPPED at(std::uint64_t offset) {
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(offset);
    position.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return position;
}

} // namespace

std::uint64_t HandleSize(HANDLE file, const std::string& what) {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file, &size))
        throw SystemFailure("cannot read the size of " + what, ::GetLastError());
    return static_cast<std::uint64_t>(size.QuadPart);
}

std::size_t HandleReadAt(HANDLE file, const std::string& what, std::uint64_t offset, std::span<std::uint8_t> data) {
    std::size_t done = 0;
    while (done < data.size()) {
        OVERLAPPED position = at(offset + done);
        DWORD got = 0;
        const DWORD piece = static_cast<DWORD>(std::min(data.size() - done, MaxTransfer));
        if (!::ReadFile(file, data.data() + done, piece, &got, &position)) {
            const DWORD error = ::GetLastError();
            if (error == ERROR_HANDLE_EOF)
                break;
            throw SystemFailure("cannot read " + what, error);
        }
        // A zero-byte read or ERROR_HANDLE_EOF ends the loop, so fewer bytes than asked are
        // returned only at the end of the file.
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

void HandleWriteAt(HANDLE file, const std::string& what, std::uint64_t offset, std::span<const std::uint8_t> data) {
    std::size_t done = 0;
    while (done < data.size()) {
        OVERLAPPED position = at(offset + done);
        DWORD put = 0;
        const DWORD piece = static_cast<DWORD>(std::min(data.size() - done, MaxTransfer));
        if (!::WriteFile(file, data.data() + done, piece, &put, &position))
            throw SystemFailure("cannot write " + what, ::GetLastError());
        // A write that moves no bytes would loop forever, so it is reported as a full disk.
        if (put == 0)
            throw SystemFailure("cannot write " + what, ERROR_DISK_FULL);
        done += put;
    }
}

void HandleFlush(HANDLE file, const std::string& what) {
    if (!::FlushFileBuffers(file))
        throw SystemFailure("cannot flush " + what + " to disk", ::GetLastError());
}

void HandleCopyContent(HANDLE source, const std::string& sourceWhat, HANDLE destination,
                       const std::string& destinationWhat) {
    std::vector<std::uint8_t> buffer(std::size_t{1} << 20);
    std::uint64_t offset = 0;
    for (;;) {
        const std::size_t n = HandleReadAt(source, sourceWhat, offset, buffer);
        if (n == 0)
            break;
        HandleWriteAt(destination, destinationWhat, offset, std::span<const std::uint8_t>(buffer.data(), n));
        offset += n;
    }
    // Setting the end cuts any tail left from a longer destination: copying 2 MiB over a 5 MiB
    // file leaves 2 MiB, and an empty source leaves the destination empty.
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(offset);
    if (!::SetFileInformationByHandle(destination, FileEndOfFileInfo, &end, sizeof end))
        throw SystemFailure("cannot set the size of " + destinationWhat, ::GetLastError());
}

} // namespace kelvamor
