#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "support/FindRecord.h"
#include "support/NativePath.h"

namespace kelvamor {

// This build always talks to the system in UTF-16 terms (converted to UTF-8 names below).
inline constexpr bool IsUnicodePlatform = true;

// Access, sharing and creation values of WideCreateFile, with their Windows values.
inline constexpr std::uint32_t GENERIC_READ = 0x80000000u;
inline constexpr std::uint32_t GENERIC_WRITE = 0x40000000u;
inline constexpr std::uint32_t FILE_SHARE_READ = 0x1u;
inline constexpr std::uint32_t FILE_SHARE_WRITE = 0x2u;
inline constexpr std::uint32_t FILE_SHARE_DELETE = 0x4u;
inline constexpr std::uint32_t CREATE_NEW = 1;
inline constexpr std::uint32_t CREATE_ALWAYS = 2;
inline constexpr std::uint32_t OPEN_EXISTING = 3;
inline constexpr std::uint32_t OPEN_ALWAYS = 4;
inline constexpr std::uint32_t TRUNCATE_EXISTING = 5;
inline constexpr std::uint32_t FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000u;
// FILE_ATTRIBUTE_NORMAL and FILE_ATTRIBUTE_READONLY come from FindRecord.h.

// Failure codes, Windows numbering.
inline constexpr std::uint32_t ERROR_SUCCESS = 0;
inline constexpr std::uint32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr std::uint32_t ERROR_PATH_NOT_FOUND = 3;
inline constexpr std::uint32_t ERROR_TOO_MANY_OPEN_FILES = 4;
inline constexpr std::uint32_t ERROR_ACCESS_DENIED = 5;
inline constexpr std::uint32_t ERROR_INVALID_HANDLE = 6;
inline constexpr std::uint32_t ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr std::uint32_t ERROR_NOT_SAME_DEVICE = 17;
inline constexpr std::uint32_t ERROR_NO_MORE_FILES = 18;
inline constexpr std::uint32_t ERROR_WRITE_PROTECT = 19;
inline constexpr std::uint32_t ERROR_GEN_FAILURE = 31;
inline constexpr std::uint32_t ERROR_SHARING_VIOLATION = 32;
inline constexpr std::uint32_t ERROR_LOCK_VIOLATION = 33;
inline constexpr std::uint32_t ERROR_HANDLE_EOF = 38;
inline constexpr std::uint32_t ERROR_NOT_SUPPORTED = 50;
inline constexpr std::uint32_t ERROR_FILE_EXISTS = 80;
inline constexpr std::uint32_t ERROR_INVALID_PARAMETER = 87;
inline constexpr std::uint32_t ERROR_DISK_FULL = 112;
inline constexpr std::uint32_t ERROR_INVALID_NAME = 123;
inline constexpr std::uint32_t ERROR_NEGATIVE_SEEK = 131;
inline constexpr std::uint32_t ERROR_DIR_NOT_EMPTY = 145;
inline constexpr std::uint32_t ERROR_BUSY = 170;
inline constexpr std::uint32_t ERROR_ALREADY_EXISTS = 183;
inline constexpr std::uint32_t ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr std::uint32_t ERROR_IO_DEVICE = 1117;
inline constexpr std::uint32_t ERROR_CANT_RESOLVE_FILENAME = 1921;

// The Windows code for an errno value (ERROR_GEN_FAILURE for anything without a counterpart).
std::uint32_t WindowsErrorFromErrno(int errnoValue);

// The code of the most recent failure of a function of this layer on this thread.
std::uint32_t WideLastError();

// An open file with the error codes of this layer: the platform's open file (its Platform part,
// defined by the platform's sources: a FileDescriptor on POSIX systems, a HANDLE on Windows, which
// does every transfer) answering with results instead of exceptions. Move-only. A handle whose
// opening failed is not valid() and keeps the reason in error(); the I/O calls below set error() on
// failure too. Reads and writes retry on interruption and report short counts only at the end of
// the file.
class TFileHandle {
public:
    struct Platform;

    TFileHandle() noexcept;
    // A handle for an open file of the platform (only the platform's sources make one).
    static TFileHandle adopt(std::unique_ptr<Platform> file) noexcept;
    static TFileHandle failed(std::uint32_t error) noexcept;
    ~TFileHandle();
    TFileHandle(TFileHandle&& other) noexcept;
    TFileHandle& operator=(TFileHandle&& other) noexcept;
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;

    bool valid() const noexcept { return file_ != nullptr; }
    explicit operator bool() const noexcept { return valid(); }
    std::uint32_t error() const noexcept { return error_; }
    // The open file, for the platform's own sources; null when not valid().
    Platform* platform() const noexcept { return file_.get(); }

    // Bytes read (fewer only at the end of the file), or -1 on failure.
    std::int64_t read(void* buffer, std::size_t count);
    std::int64_t readAt(std::uint64_t offset, void* buffer, std::size_t count);
    // True when every byte was written.
    bool write(const void* buffer, std::size_t count);
    bool writeAt(std::uint64_t offset, const void* buffer, std::size_t count);
    bool seek(std::uint64_t offset);
    // -1 on failure.
    std::int64_t size();
    bool resize(std::uint64_t newSize);
    // Pushes written data to the storage device.
    bool flush();
    // Closes now; false when the system reported a failure on close (data may be lost).
    bool close();

private:
    // Records a failure in error() and WideLastError(); false.
    bool fail(std::uint32_t error);
    // True for ERROR_SUCCESS, else fail(error).
    bool succeeded(std::uint32_t error) { return error == 0 || fail(error); }

    std::unique_ptr<Platform> file_;
    std::uint32_t error_ = ERROR_INVALID_HANDLE;
};

// Opens or creates a file. `access` is GENERIC_READ and/or GENERIC_WRITE. On Windows the share
// mode is the system's own (CreateFileW), long paths included. On POSIX systems it becomes an
// advisory lock of the open file (non-blocking), so that handles of this program exclude each
// other: readers that let others read (FILE_SHARE_READ) may be open together; a handle that
// writes or lets nobody read holds the file alone (stricter than Windows for writers that share
// writing). A refused lock is ERROR_SHARING_VIOLATION.
// A read-only file (no write permission bit on POSIX systems, also for the super-user; the
// read-only attribute on Windows) cannot be opened for writing (ERROR_ACCESS_DENIED). Only regular
// files open (symbolic links lead to their target); anything else is ERROR_ACCESS_DENIED.
// FILE_ATTRIBUTE_READONLY in `flagsAndAttributes` makes a newly created file read-only.
TFileHandle WideCreateFile(const std::u16string& name, std::uint32_t access, std::uint32_t shareMode,
                           std::uint32_t creationDisposition, std::uint32_t flagsAndAttributes);

// Size of the entry of that name (a directory search); 0 when there is none.
std::uint64_t WideFileSize(const std::u16string& name);

// Sets the times of a file (FILETIME values); 0 leaves that time as it is. POSIX systems cannot
// set the creation time: it is left as it is there, which is not a failure. False when the file
// cannot be opened for writing or the times cannot be set.
bool WideSetFileTimes(const std::u16string& name, std::uint64_t creationTime, std::uint64_t lastAccessTime,
                      std::uint64_t lastWriteTime);

// Attributes of the entry of that name; INVALID_FILE_ATTRIBUTES when it does not exist. A symbolic
// link has the reparse bit, with its target's other attributes on POSIX systems and its own on
// Windows.
std::uint32_t WideFileAttributes(const std::u16string& name);
bool WideFileExists(const std::u16string& name);
bool WideDirectoryExists(const std::u16string& name);
// One level; false when it exists already or the parent is missing.
bool WideCreateDirectory(const std::u16string& name);

// Full path of the running executable, symbolic links resolved.
std::u16string ApplicationFileName();

} // namespace kelvamor
