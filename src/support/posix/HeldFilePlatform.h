#pragma once

#include "support/HeldFile.h"
#include "support/posix/FileDescriptor.h"
#include "support/posix/FileIdentity.h"

namespace kelvamor {

// What a held file is on POSIX: its descriptor and its state as taken right after opening.
struct HeldFile::Platform {
    FileDescriptor file;
    FileIdentity identity;
    bool accessTimeKept = false; // opened with O_NOATIME
};

} // namespace kelvamor
