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
// name it moved to, so the handle may change while the HeldFile is const. Where the program's
// own reads moved the last-access time, putting it back moves the change time too: the state
// follows, so that the program's own step is not taken for another program's change.
struct HeldFile::Platform {
    mutable OwnedHandle handle;
    std::string what;
    mutable FileState state; // its last-access time as it was before the file was opened

    // Puts the last-access time back where reads moved it (advice: nothing happens where the
    // handle may not write attributes).
    void putBackAccessTime() const noexcept;
};

} // namespace kelvamor
