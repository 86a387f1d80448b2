/*
 * Translates the system's error codes into errno values and wraps a failed operation in an
 * EFileError that carries both. ErrnoOfSystemError folds groups of related codes into one errno
 * each, so callers above compare against a small set; SystemFailure keeps the raw code in the
 * message text.
 */
#include "support/windows/SystemErrors.h"

#include <cerrno>

namespace kelvamor {

// Any code not listed falls to EIO, so an unknown failure still reaches callers as an error; only
// ERROR_SUCCESS yields 0.
int ErrnoOfSystemError(DWORD error) {
    switch (error) {
    case ERROR_SUCCESS:
        return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    // A file already marked for deletion counts as gone.
    case ERROR_DELETE_PENDING:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_PRIVILEGE_NOT_HELD:
    case ERROR_CANNOT_MAKE:
        return EACCES;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EWOULDBLOCK;
    case ERROR_UNABLE_TO_REMOVE_REPLACED:
    case ERROR_BUSY:
    case ERROR_USER_MAPPED_FILE:
        return EBUSY;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_PARAMETER:
    case ERROR_DIRECTORY:
    case ERROR_NEGATIVE_SEEK:
        return EINVAL;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_NOT_SAME_DEVICE:
        return EXDEV;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
        return EOPNOTSUPP;
    case ERROR_TOO_MANY_LINKS:
        return EMLINK;
    case ERROR_DIR_NOT_EMPTY:
        return ENOTEMPTY;
    case ERROR_FILE_TOO_LARGE:
        return EFBIG;
    case ERROR_CANT_RESOLVE_FILENAME:
        return ELOOP;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    default: // device, network and media failures among them
        return EIO;
    }
}

// For example, operation "cannot open x" with error 5 (ERROR_ACCESS_DENIED) gives the message
// "cannot open x (system error 5)" and errno EACCES.
EFileError SystemFailure(const std::string& operation, DWORD error) {
    return EFileError(operation + " (system error " + std::to_string(error) + ")", ErrnoOfSystemError(error));
}

} // namespace kelvamor
