#include "support/FileError.h"

#include <cerrno>
#include <cstring>

namespace kelvamor {

EFileError::EFileError(const std::string& operation, int errorNumber)
    : Exception(operation + ": " + std::strerror(errorNumber)), ErrorNumber(errorNumber) {}

EFileChanged::EFileChanged(const std::string& what) : EFileError(what, EBUSY) {
    Message = what;
}

EOwnerNotKept::EOwnerNotKept(const std::string& what) : EFileError(what, EPERM) {
    Message = what;
}

} // namespace kelvamor
