#pragma once

#include "support/WideFiles.h"
#include "support/posix/FileDescriptor.h"

namespace kelvamor {

// A TFileHandle's open file on POSIX systems: its descriptor, which does every transfer.
struct TFileHandle::Platform {
    FileDescriptor file;
};

} // namespace kelvamor
