#pragma once

#include "runtime/Exception.h"

#include <string>

namespace kelvamor {

// A failed file-system call of the replacement and temporary files: the operation and path in the
// message, the system's error number beside it so that callers can tell "disk full" from "access
// denied" without parsing text.
class EFileError : public Exception {
public:
    EFileError(const std::string& operation, int errorNumber);
    int ErrorNumber;
};

} // namespace kelvamor
