#include "support/WideFiles.h"

#include "support/ErrorCodes.h"
#include "support/windows/ExtendedPath.h"
#include "support/windows/FileHandlePlatform.h"

#include "support/windows/Win32.h"

namespace kelvamor {

namespace {

TFileHandle failWith(std::uint32_t error) {
    SetWideLastError(error);
    return TFileHandle::failed(error);
}

// The checks every call of this file makes on a name first; ERROR_SUCCESS when it may go on.
std::uint32_t nameError(const std::u16string& name) {
    if (name.empty())
        return ERROR_PATH_NOT_FOUND;
    if (name.find(u'\0') != std::u16string::npos)
        return ERROR_INVALID_NAME;
    return ERROR_SUCCESS;
}

FILETIME fileTimeOf(std::uint64_t value) {
    FILETIME time{};
    time.dwLowDateTime = static_cast<DWORD>(value & 0xFFFFFFFFu);
    time.dwHighDateTime = static_cast<DWORD>(value >> 32);
    return time;
}

} // namespace

TFileHandle WideCreateFile(const std::u16string& name, std::uint32_t access, std::uint32_t shareMode,
                           std::uint32_t creationDisposition, std::uint32_t flagsAndAttributes) {
    if (const std::uint32_t error = nameError(name); error != ERROR_SUCCESS)
        return failWith(error);
    const bool writes = (access & GENERIC_WRITE) != 0;
    const bool truncate = creationDisposition == CREATE_ALWAYS || creationDisposition == TRUNCATE_EXISTING;
    if (creationDisposition < CREATE_NEW || creationDisposition > TRUNCATE_EXISTING || (truncate && !writes))
        return failWith(ERROR_INVALID_PARAMETER);
    const std::wstring path = ExtendedLengthPath(name);
    if (path.empty())
        return failWith(::GetLastError() != ERROR_SUCCESS ? ::GetLastError() : ERROR_INVALID_NAME);

    // The share mode is the system's own: other programs' handles obey it as well. A file that is
    // there is opened first and cut only once it is known to be writable (below).
    const std::uint32_t openDisposition = creationDisposition == CREATE_ALWAYS       ? OPEN_ALWAYS
                                          : creationDisposition == TRUNCATE_EXISTING ? OPEN_EXISTING
                                                                                     : creationDisposition;
    HANDLE file = ::CreateFileW(path.c_str(), access, shareMode, nullptr, openDisposition, flagsAndAttributes, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return failWith(::GetLastError());
    const bool created = creationDisposition == CREATE_NEW ||
                         (openDisposition == OPEN_ALWAYS && ::GetLastError() != ERROR_ALREADY_EXISTS);
    auto platform = std::make_unique<TFileHandle::Platform>();
    platform->handle = file;
    TFileHandle handle = TFileHandle::adopt(std::move(platform));
    // Only files on disk are documents: a console, pipe or device name ("CON", "\\.\pipe\x") is not
    // (folders fail in CreateFileW already).
    if (::GetFileType(file) != FILE_TYPE_DISK)
        return failWith(ERROR_ACCESS_DENIED);
    // The read-only attribute decides, not a successful open: a process with backup rights (or an
    // administrator under an emulation that maps the attribute to permission bits) may open any file
    // for writing, and the program must not write a file its owner made read-only.
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(file, &information))
        return failWith(::GetLastError());
    if (writes && !created && (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0)
        return failWith(ERROR_ACCESS_DENIED);
    const std::uint64_t size = (static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) | information.nFileSizeLow;
    if (truncate && !created && size != 0 && !handle.resize(0))
        return failWith(handle.error());
    SetWideLastError(ERROR_SUCCESS);
    return handle;
}

std::uint64_t WideFileSize(const std::u16string& name) {
    TFindRecord record;
    const bool found = WideFindFirst(name, record);
    const std::uint64_t size = found ? record.Size : 0;
    WideFindClose(record);
    return size;
}

bool WideSetFileTimes(const std::u16string& name, std::uint64_t creationTime, std::uint64_t lastAccessTime,
                      std::uint64_t lastWriteTime) {
    TFileHandle handle = WideCreateFile(name, GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING, 0);
    if (!handle.valid())
        return false;
    const FILETIME created = fileTimeOf(creationTime);
    const FILETIME accessed = fileTimeOf(lastAccessTime);
    const FILETIME written = fileTimeOf(lastWriteTime);
    // A null time is left as it is.
    if (!::SetFileTime(static_cast<HANDLE>(handle.platform()->handle), creationTime != 0 ? &created : nullptr,
                       lastAccessTime != 0 ? &accessed : nullptr, lastWriteTime != 0 ? &written : nullptr)) {
        SetWideLastError(::GetLastError());
        return false;
    }
    if (!handle.close())
        return false;
    SetWideLastError(ERROR_SUCCESS);
    return true;
}

std::uint32_t WideFileAttributes(const std::u16string& name) {
    if (const std::uint32_t error = nameError(name); error != ERROR_SUCCESS) {
        SetWideLastError(error);
        return INVALID_FILE_ATTRIBUTES;
    }
    WIN32_FILE_ATTRIBUTE_DATA data{};
    const std::wstring path = ExtendedLengthPath(name);
    if (path.empty() || !::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        SetWideLastError(path.empty() ? ERROR_INVALID_NAME : ::GetLastError());
        return INVALID_FILE_ATTRIBUTES;
    }
    SetWideLastError(ERROR_SUCCESS);
    return data.dwFileAttributes;
}

bool WideFileExists(const std::u16string& name) {
    const std::uint32_t attributes = WideFileAttributes(name);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool WideDirectoryExists(const std::u16string& name) {
    const std::uint32_t attributes = WideFileAttributes(name);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool WideCreateDirectory(const std::u16string& name) {
    if (const std::uint32_t error = nameError(name); error != ERROR_SUCCESS) {
        SetWideLastError(error);
        return false;
    }
    const std::wstring path = ExtendedLengthPath(name);
    if (path.empty() || !::CreateDirectoryW(path.c_str(), nullptr)) {
        SetWideLastError(path.empty() ? ERROR_INVALID_NAME : ::GetLastError());
        return false;
    }
    SetWideLastError(ERROR_SUCCESS);
    return true;
}

std::u16string ApplicationFileName() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            SetWideLastError(::GetLastError());
            return {};
        }
        // A full buffer means the name was cut.
        if (length < buffer.size()) {
            buffer.resize(length);
            return OrdinaryPath(FromWindowsText(buffer));
        }
        if (buffer.size() >= 32768) {
            SetWideLastError(ERROR_FILENAME_EXCED_RANGE);
            return {};
        }
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace kelvamor
