#pragma once

#include "support/FileDescriptor.h"
#include "support/FileIdentity.h"

#include <filesystem>
#include <string>

namespace kelvamor {

// A file opened once, by name, for everything the program does with it: reading its signature,
// copying it, and replacing it (see ReplacementFile). Its state is taken right after opening,
// before the first read, so that a replacement can tell whether anyone changed the file meanwhile.
//
// - A symbolic link is followed: path() is the file it names, which a replacement replaces, and the
//   link stays a link.
// - The file is opened for reading and writing where that is allowed, else for reading only
//   (writable() tells). Nothing is ever written through it; write access only proves that the
//   user may change the file.
// - It is locked with an advisory lock, exclusively where possible, so that other instances of the
//   program keep away from it until it is closed; lock() tells what could be had.
// - Reading it does not move its last-access time where the system allows (the owner's files).
class HeldFile {
public:
    enum class Lock {
        Exclusive, // held alone
        Shared,    // another handle reads it: readable, not to be replaced
        None,      // another handle holds it alone: not even to be read
    };

    // Throws EFileError: ENOENT (missing, or a link to nothing), EINVAL (not a regular file),
    // EACCES (cannot even be read), others from the system.
    static HeldFile open(const std::filesystem::path& name);

    HeldFile(HeldFile&&) noexcept = default;
    HeldFile& operator=(HeldFile&&) noexcept = default;

    FileDescriptor& file() { return file_; }
    const FileDescriptor& file() const { return file_; }
    // The file itself, links resolved.
    const std::filesystem::path& path() const { return path_; }
    // As it was right after opening.
    const FileIdentity& identity() const { return identity_; }
    // Whether someone changed the file (size, times, permissions) since it was opened; true also when
    // it cannot be looked at any more.
    bool changedSinceOpened() const;
    bool writable() const { return writable_; }
    Lock lock() const { return lock_; }

    // Puts the last-access time back to what it was before the program read the file, where the
    // reads moved it; for a file that is left as it was.
    void restoreAccessTime() noexcept;

private:
    HeldFile(FileDescriptor file, std::filesystem::path path) : file_(std::move(file)), path_(std::move(path)) {}

    FileDescriptor file_;
    std::filesystem::path path_;
    FileIdentity identity_;
    bool writable_ = false;
    bool accessTimeKept_ = false; // opened with O_NOATIME
    Lock lock_ = Lock::None;
};

} // namespace kelvamor
