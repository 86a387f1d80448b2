#pragma once

#include "support/FileDescriptor.h"

#include <filesystem>

namespace kelvamor {

// A private file (mode 0600, created exclusively so that nobody can slip in a file or link of the
// same name) that the program fills before deciding what becomes of it. A named one is removed by
// the destructor unless renameOver() gave it its final name; an unnamed one never has a name to
// remove, so it vanishes with its descriptor even when the program is killed.
class TemporaryFile {
public:
    // A named file in the folder of target (same file system, so a rename can replace target),
    // called ".<target name>.<random>.tmp".
    static TemporaryFile createBeside(const std::filesystem::path& target);
    // A file without a name in folder: O_TMPFILE where the file system has it, else a named file
    // that is unlinked at once.
    static TemporaryFile createUnnamed(const std::filesystem::path& folder);

    ~TemporaryFile();
    TemporaryFile(TemporaryFile&& other) noexcept;
    TemporaryFile& operator=(TemporaryFile&& other) noexcept;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    FileDescriptor& file() { return file_; }
    const FileDescriptor& file() const { return file_; }
    // Empty for an unnamed file, and after renameOver().
    const std::filesystem::path& path() const { return path_; }

    // Gives the file target's name, replacing target atomically, and makes the rename durable
    // (the folder is flushed too, as far as it goes). Call sync() first: a rename may reach the disk
    // before the data.
    void renameOver(const std::filesystem::path& target);
    // Closes and unlinks now; harmless when already done.
    void discard() noexcept;

private:
    TemporaryFile(FileDescriptor file, std::filesystem::path path) : file_(std::move(file)), path_(std::move(path)) {}

    FileDescriptor file_;
    std::filesystem::path path_;
};

// Flushes a folder's entries (after a rename or unlink in it) to disk.
void syncFolder(const std::filesystem::path& folder);

} // namespace kelvamor
