#include "support/FileError.h"

#include <cstring>

namespace kelvamor {

EFileError::EFileError(const std::string& operation, int errorNumber)
    : Exception(operation + ": " + std::strerror(errorNumber)), ErrorNumber(errorNumber) {}

} // namespace kelvamor
