/*
 * Builds EFileError from an operation and strerror's text, plus two factories for the special
 * failures.
 */
#include "support/FileError.h"

#include <cerrno>
#include <cstring>

namespace kelvamor {

EFileError::EFileError(const std::string& operation, int errorNumber)
    : Exception(operation + ": " + std::strerror(errorNumber)), ErrorNumber(errorNumber) {}

EFileError EFileError::Changed(const std::string& what) {
    EFileError error(what, EBUSY);
    // Replaces the constructor's "what: strerror" text; EBUSY stays only as the number.
    error.Message = what;
    error.Failure = FileFailure::Changed;
    return error;
}

EFileError EFileError::OwnerNotKept(const std::string& what) {
    EFileError error(what, EPERM);
    error.Message = what;
    error.Failure = FileFailure::OwnerNotKept;
    return error;
}

} // namespace kelvamor
