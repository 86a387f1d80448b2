#pragma once

#include "support/FileKey.h"
#include "support/FileTimes.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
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
// - It is locked against other instances of the program, exclusively where possible, so that they
//   keep away from it until it is closed; lock() tells what could be had.
// - Reading it does not move its last-access time where the system allows (the owner's files).
// Reads from several threads at once are allowed.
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

    ~HeldFile();
    HeldFile(HeldFile&&) noexcept;
    HeldFile& operator=(HeldFile&&) noexcept;

    // "file <path>", for messages.
    const std::string& what() const;
    // Its size now. Throws EFileError.
    std::uint64_t size() const;
    // Reads up to data.size() bytes from offset; fewer only at the end of the file. Throws EFileError
    // naming the file.
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> data) const;

    // The file itself, links resolved.
    const std::filesystem::path& path() const { return path_; }
    // Which file it is.
    FileKey key() const;
    // Its size, times and number of names (hard links) as they were right after opening.
    std::uint64_t openedSize() const;
    FileTimes times() const;
    std::uint64_t links() const;
    // Whether someone changed the file (size, times, permissions) since it was opened; true also when
    // it cannot be looked at any more.
    bool changedSinceOpened() const;
    bool writable() const { return writable_; }
    Lock lock() const { return lock_; }

    // Puts the last-access time back to what it was before the program read the file, where the
    // reads moved it; for a file that is left as it was.
    void restoreAccessTime() noexcept;

    // The platform's part (its handle and the state taken at opening), defined by the platform's
    // implementation for its own use (ReplacementFile, FileSystemFlush); opaque everywhere else.
    struct Platform;
    const Platform& platform() const { return *platform_; }

private:
    HeldFile(std::unique_ptr<Platform> platform, std::filesystem::path path);

    std::unique_ptr<Platform> platform_;
    std::filesystem::path path_;
    bool writable_ = false;
    Lock lock_ = Lock::None;
};

} // namespace kelvamor
