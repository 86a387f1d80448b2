#pragma once

#include "support/windows/OwnedHandle.h"

#include <filesystem>
#include <string_view>

namespace kelvamor {

// A new file of ours in a folder under a fresh name of TemporaryNames.h, created exclusively (never
// over a file or link of that name), hidden and temporary.
struct NewTemporaryFile {
    OwnedHandle handle;
    std::filesystem::path path;
};

// replacing: the name (UTF-8) of the document whose mark the name carries; empty for none.
// flags: further FILE_FLAG_ values. Throws EFileError.
NewTemporaryFile CreateTemporaryFile(const std::filesystem::path& folder, std::string_view replacing, DWORD access,
                                     DWORD share, DWORD flags);

// Marks an open file to be removed when its last handle closes (the system closes them when the
// process ends, killed or not), or takes that back. False where the file system refuses.
bool SetRemovedOnClose(HANDLE file, bool removed) noexcept;

} // namespace kelvamor
