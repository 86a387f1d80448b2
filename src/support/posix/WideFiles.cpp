#include "support/WideFiles.h"
#include "support/posix/FileHandlePlatform.h"

#include "support/ReadOnlyMode.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/ErrorCodes.h"
#include "support/FileTime.h"
#include "support/WidePaths.h"
#include "support/posix/EntryInfo.h"

namespace kelvamor {

namespace {

TFileHandle failWith(std::uint32_t error) {
    SetWideLastError(error);
    return TFileHandle::failed(error);
}

// ENOENT means a missing file when the folder is there, a missing path otherwise.
std::uint32_t notFoundError(const std::string& nativeName) {
    const std::size_t slash = nativeName.find_last_of('/');
    if (slash == std::string::npos) {
        return ERROR_FILE_NOT_FOUND;
    }
    const std::string folder = slash == 0 ? std::string("/") : nativeName.substr(0, slash);
    struct stat info {};
    return (::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

std::uint32_t openError(int errnoValue, const std::string& nativeName) {
    return errnoValue == ENOENT ? notFoundError(nativeName) : WindowsErrorFromErrno(errnoValue);
}

int openRetrying(const char* name, int flags, mode_t mode) {
    for (;;) {
        const int fd = ::open(name, flags, mode);
        if (fd >= 0 || errno != EINTR) {
            return fd;
        }
    }
}

// The advisory lock that stands for the share mode. flock knows only shared and exclusive:
// readers that let others read share the lock; a handle that writes, or that lets nobody read,
// holds it alone. This errs on the safe side: two writers that would share everything exclude
// each other here, but no write ever gets past a handle that denies writing.
int lockOperation(std::uint32_t access, std::uint32_t shareMode) {
    const bool othersMayRead = (shareMode & FILE_SHARE_READ) != 0;
    const bool writes = (access & GENERIC_WRITE) != 0;
    return (writes || !othersMayRead) ? LOCK_EX : LOCK_SH;
}

} // namespace

TFileHandle WideCreateFile(const std::u16string& name, std::uint32_t access, std::uint32_t shareMode,
                           std::uint32_t creationDisposition, std::uint32_t flagsAndAttributes) {
    if (name.empty()) {
        return failWith(ERROR_PATH_NOT_FOUND);
    }
    if (name.find(u'\0') != std::u16string::npos) {
        return failWith(ERROR_INVALID_NAME);
    }
    const bool reads = (access & GENERIC_READ) != 0;
    const bool writes = (access & GENERIC_WRITE) != 0;
    const bool mayCreate =
        creationDisposition == CREATE_NEW || creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS;
    const bool truncate = creationDisposition == CREATE_ALWAYS || creationDisposition == TRUNCATE_EXISTING;
    if (creationDisposition < CREATE_NEW || creationDisposition > TRUNCATE_EXISTING || (truncate && !writes)) {
        return failWith(ERROR_INVALID_PARAMETER);
    }

    const std::string nativeName = ToNativePath(name);
    // Non-blocking while opening, so that a pipe with a document's name cannot stop the program;
    // anything but a regular file is refused below anyway.
    const int baseFlags = (writes ? (reads ? O_RDWR : O_WRONLY) : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    const mode_t createMode = (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;

    int fd = -1;
    bool created = false;
    if (creationDisposition == CREATE_NEW) {
        fd = openRetrying(nativeName.c_str(), baseFlags | O_CREAT | O_EXCL, createMode);
        created = fd >= 0;
    } else {
        // Open what is there first, so that a file made now (which its maker may write even when
        // it is read-only) is told apart from an existing one.
        fd = openRetrying(nativeName.c_str(), baseFlags, 0);
        for (int attempt = 0; fd < 0 && errno == ENOENT && mayCreate && attempt < 8; ++attempt) {
            fd = openRetrying(nativeName.c_str(), baseFlags | O_CREAT | O_EXCL, createMode);
            created = fd >= 0;
            if (fd < 0 && errno == EEXIST) {
                fd = openRetrying(nativeName.c_str(), baseFlags, 0);
            }
        }
    }
    if (fd < 0) {
        return failWith(openError(errno, nativeName));
    }
    TFileHandle handle = TFileHandle::adopt(std::make_unique<TFileHandle::Platform>(FileDescriptor(fd, "file")));

    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return failWith(WindowsErrorFromErrno(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        return failWith(ERROR_ACCESS_DENIED);
    }
    if (writes && !created && IsReadOnlyMode(info.st_mode)) {
        return failWith(ERROR_ACCESS_DENIED);
    }
    const int statusFlags = ::fcntl(fd, F_GETFL);
    if (statusFlags < 0 || ::fcntl(fd, F_SETFL, statusFlags & ~O_NONBLOCK) != 0) {
        return failWith(WindowsErrorFromErrno(errno));
    }
    for (;;) {
        if (::flock(fd, lockOperation(access, shareMode) | LOCK_NB) == 0) {
            break;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno == EWOULDBLOCK) {
            return failWith(ERROR_SHARING_VIOLATION);
        }
        // File systems without locks (some network mounts) still open; sharing is then unguarded.
        break;
    }
    // Truncation only now: a file that another handle holds must not lose its content.
    if (truncate && !created && info.st_size != 0 && !handle.resize(0)) {
        return failWith(handle.error());
    }
    if ((flagsAndAttributes & FILE_FLAG_SEQUENTIAL_SCAN) != 0) {
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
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
    // This system keeps a birth time but offers no way to set it.
    static_cast<void>(creationTime);
    TFileHandle handle = WideCreateFile(name, GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING, 0);
    if (!handle.valid()) {
        return false;
    }
    timespec times[2] = {TimespecFromFileTime(lastAccessTime), TimespecFromFileTime(lastWriteTime)};
    if (lastAccessTime == 0) {
        times[0].tv_nsec = UTIME_OMIT;
    }
    if (lastWriteTime == 0) {
        times[1].tv_nsec = UTIME_OMIT;
    }
    if (::futimens(handle.platform()->file.get(), times) != 0) {
        SetWideLastError(WindowsErrorFromErrno(errno));
        return false;
    }
    if (!handle.close()) {
        return false;
    }
    SetWideLastError(ERROR_SUCCESS);
    return true;
}

std::uint32_t WideFileAttributes(const std::u16string& name) {
    if (name.empty() || name.find(u'\0') != std::u16string::npos) {
        SetWideLastError(name.empty() ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_NAME);
        return INVALID_FILE_ATTRIBUTES;
    }
    TFindData data;
    std::uint32_t error = ERROR_SUCCESS;
    const std::string nativeName = ToNativePath(name);
    if (!ReadEntryInfo(AT_FDCWD, nativeName.c_str(), WideExtractFileName(ExcludeTrailingBackslash(name)), data,
                       error)) {
        SetWideLastError(error == ERROR_FILE_NOT_FOUND ? notFoundError(nativeName) : error);
        return INVALID_FILE_ATTRIBUTES;
    }
    SetWideLastError(ERROR_SUCCESS);
    return data.Attributes;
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
    if (name.empty() || name.find(u'\0') != std::u16string::npos) {
        SetWideLastError(name.empty() ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_NAME);
        return false;
    }
    const std::string nativeName = ToNativePath(name);
    if (::mkdir(nativeName.c_str(), 0777) != 0) {
        const int error = errno;
        SetWideLastError(error == EEXIST   ? ERROR_ALREADY_EXISTS
                         : error == ENOENT ? ERROR_PATH_NOT_FOUND
                                           : WindowsErrorFromErrno(error));
        return false;
    }
    SetWideLastError(ERROR_SUCCESS);
    return true;
}

std::u16string ApplicationFileName() {
    // The kernel's own record of the running image: independent of the current folder and of
    // how the program was started (argv[0] may be relative or a link).
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            SetWideLastError(WindowsErrorFromErrno(errno));
            return {};
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(length));
            return FromNativePath(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace kelvamor
