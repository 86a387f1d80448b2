#pragma once

#include "support/HeldFile.h"
#include "support/windows/FileState.h"
#include "support/windows/OwnedHandle.h"

#include <string>

namespace kelvamor {

// What a held file is on Windows: its handle and its state as taken right after opening. The
// handle shares reading only, which keeps every other program from writing, renaming or removing
// the file while it is held. A replacement has to let go of it for the instant of its swap
// (ReplaceFileW opens the file for removal) and then holds the very same file again under the
// name it moved to, so the handle may change while the HeldFile is const.
struct HeldFile::Platform {
    mutable OwnedHandle handle;
    std::string what;
    FileState state; // its last-access time as it was before the file was opened
};

} // namespace kelvamor
