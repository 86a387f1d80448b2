#pragma once

#include "compaction/cfb/CfbError.h"
#include "compaction/cfb/ResultCode.h"

#include <cstdint>

namespace kelvamor {

class EFileError;

// How a failure travels up, each layer with one error type:
//   the platform (support)   EFileError: the kind of failure and the system's error number;
//   the engine (cfb)         cfb::CfbError: a result code and the engine's account;
//   the storage calls        ECDStorageError: the operation, the same result code and account;
//   the outcome              FileOutcome, decided in RecordFailure from the result code.
// A platform failure becomes the engine's only where the engine's devices meet the platform, by
// EngineError below; from there on the result code is carried unchanged, and only RecordFailure
// turns it into what the user is told.

// What was being done when the system refused: the same system failure means a read fault in one
// place and a write fault in another.
enum class FileOperation { Open, Read, Write };

// The storage result code for a system error code of the platform layer (Windows numbering, as
// WideLastError() and TFileHandle::error() give it).
cfb::HResult StorageResultFromSystemError(std::uint32_t systemError, FileOperation operation);
// The same for an errno value.
cfb::HResult StorageResultFromErrno(int errnoValue, FileOperation operation);

// The engine's error for a failure of the platform layer met during operation: a file changed
// meanwhile is NotCurrent, an owner that cannot be kept InvalidOwner, a file with several hard links
// InvalidFunction, any other the system's error's result code; the message stays the platform's.
cfb::CfbError EngineError(const EFileError& error, FileOperation operation);

} // namespace kelvamor
