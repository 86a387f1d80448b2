/*
 * Translates errno values into the Windows error codes the layer reports, and keeps the last
 * recorded code for each thread.
 */
#include "support/ErrorCodes.h"

#include <cerrno>

#include "support/WideFiles.h"

namespace kelvamor {

namespace {
// One value per thread, so a call on one thread never changes what WideLastError returns on
// another; it starts as ERROR_SUCCESS.
thread_local std::uint32_t lastError = ERROR_SUCCESS;
}

std::uint32_t WindowsErrorFromErrno(int errnoValue) {
    switch (errnoValue) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    // Several errno values collapse into one code, so the original errno cannot be recovered from
    // the result.
    case EPERM:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case EROFS:
        return ERROR_WRITE_PROTECT;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    case EWOULDBLOCK:
    case ETXTBSY:
        return ERROR_SHARING_VIOLATION;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG:
        return ERROR_DISK_FULL;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case EBUSY:
        return ERROR_BUSY;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EIO:
        return ERROR_IO_DEVICE;
    case ELOOP:
        return ERROR_CANT_RESOLVE_FILENAME;
    case EOPNOTSUPP:
        return ERROR_NOT_SUPPORTED;
    // Every errno not listed, unknown ones included, becomes ERROR_GEN_FAILURE.
    default:
        return ERROR_GEN_FAILURE;
    }
}

std::uint32_t WideLastError() {
    return lastError;
}

void SetWideLastError(std::uint32_t error) {
    lastError = error;
}

} // namespace kelvamor
