#pragma once

#include "compaction/cfb/ResultCode.h"

#include <cstdint>

namespace kelvamor {

// What was being done when the system refused: the same system failure means a read fault in one
// place and a write fault in another.
enum class FileOperation { Open, Read, Write };

// The storage result code for a system error code of the platform layer (Windows numbering, as
// WideLastError() and TFileHandle::error() give it).
cfb::HResult StorageResultFromSystemError(std::uint32_t systemError, FileOperation operation);
// The same for an errno value.
cfb::HResult StorageResultFromErrno(int errnoValue, FileOperation operation);

} // namespace kelvamor
