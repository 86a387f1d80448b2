#pragma once

#include "support/WideFiles.h"

namespace kelvamor {

// A TFileHandle's open file on Windows: its HANDLE (a void* there), closed by the TFileHandle.
struct TFileHandle::Platform {
    void* handle = nullptr;
};

} // namespace kelvamor
