/*
 * Turns failures of the platform layer into the engine's result codes. A Windows-numbered system
 * error maps straight to a code, and an errno value is first turned into that numbering. An
 * EFileError becomes a CfbError whose code comes from its kind of failure or its error number,
 * keeping its message. The operation being done matters only where no specific code fits.
 */
#include "compaction/SystemResult.h"

#include "support/FileError.h"
#include "support/WideFiles.h"

#include <cerrno>

namespace kelvamor {

cfb::HResult StorageResultFromSystemError(std::uint32_t systemError, FileOperation operation) {
    namespace result = cfb::result;
    switch (systemError) {
    case ERROR_SUCCESS:
        return result::Ok;
    case ERROR_FILE_NOT_FOUND:
        return result::FileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_CANT_RESOLVE_FILENAME:
        return result::PathNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: // a read-only file system: as good as a read-only file
        return result::AccessDenied;
    case ERROR_SHARING_VIOLATION:
    case ERROR_BUSY:
        return result::ShareViolation;
    case ERROR_LOCK_VIOLATION:
        return result::LockViolation;
    case ERROR_DISK_FULL:
        return result::DiskFull;
    case ERROR_NOT_ENOUGH_MEMORY:
        return result::OutOfMemory;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return result::FileAlreadyExists;
    // Any other error is classed by what was being done: ReadFault on a read, WriteFault on a
    // write, and the general Fail on an open.
    default:
        switch (operation) {
        case FileOperation::Read:
            return result::ReadFault;
        case FileOperation::Write:
            return result::WriteFault;
        case FileOperation::Open:
            break;
        }
        return result::Fail;
    }
}

cfb::HResult StorageResultFromErrno(int errnoValue, FileOperation operation) {
    return StorageResultFromSystemError(WindowsErrorFromErrno(errnoValue), operation);
}

cfb::CfbError EngineError(const EFileError& error, FileOperation operation) {
    switch (error.Failure) {
    case FileFailure::Changed:
        return cfb::CfbError(cfb::result::NotCurrent, error.Message);
    case FileFailure::OwnerNotKept:
        return cfb::CfbError(cfb::result::InvalidOwner, error.Message);
    case FileFailure::System:
        break;
    }
    // EMLINK is tested before the errno mapping, so it never falls into the generic read or write
    // fault.
    if (error.ErrorNumber == EMLINK)
        return cfb::CfbError(cfb::result::InvalidFunction, error.Message);
    return cfb::CfbError(StorageResultFromErrno(error.ErrorNumber, operation), error.Message);
}

} // namespace kelvamor
