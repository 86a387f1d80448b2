#pragma once

#include "support/FileKey.h"
#include "support/posix/FileDescriptor.h"

#include <cstdint>
#include <optional>
#include <string>

#include <sys/stat.h>

namespace kelvamor {

// Which file a name or descriptor leads to, and the state of its content as the system keeps it:
// enough to tell whether anyone touched the file between two looks at it.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::uint64_t links = 0;
    timespec accessed{};
    timespec modified{};
    timespec changed{}; // also moves on a change of owner, mode, links or attributes
    mode_t mode = 0;

    // Throws EFileError.
    static FileIdentity of(const FileDescriptor& file);
    // The entry name in the folder open as folder, not following a link; nullopt when there is none.
    // Throws EFileError for failures other than a missing entry.
    static std::optional<FileIdentity> ofEntry(const FileDescriptor& folder, const std::string& name);

    FileKey key() const { return FileKey(device, 0, inode); }
    bool sameFile(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
    // Same file, same size, not written and not changed in any other way since `other` was taken.
    bool unchangedSince(const FileIdentity& other) const;
};

bool operator==(const timespec& a, const timespec& b);

// Waits (a few milliseconds at most) until the clock that stamps file changes has moved past the
// file's change time, so that any later write gives the file a different time. Kernels that stamp
// changes from a coarse clock would otherwise give a write made within the same tick the very time
// already seen.
void WaitPastChangeTime(const FileIdentity& identity);

} // namespace kelvamor
