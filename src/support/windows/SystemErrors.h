#pragma once

#include "support/FileError.h"

#include <string>

#include <windows.h>

namespace kelvamor {

// The one translation of the system's error codes into errno's terms, which the layers above
// compare: a sharing violation is EWOULDBLOCK, as a lock that another handle holds is on POSIX.
int ErrnoOfSystemError(DWORD error);

// EFileError for operation, failed with the system's error code (GetLastError()).
EFileError SystemFailure(const std::string& operation, DWORD error);

} // namespace kelvamor
