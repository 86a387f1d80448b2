#pragma once

#include "support/TemporaryNames.h"
#include "support/posix/FileDescriptor.h"

#include <filesystem>
#include <string_view>

namespace kelvamor {

// A private file (mode 0600, created exclusively so that nobody can slip in a file or link of the
// same name) that the program fills before deciding what becomes of it. A named one is removed by
// the destructor unless it was given its final name; an unnamed one never has a name to remove, so
// it vanishes with its descriptor even when the program is killed.
//
// Its names are those of TemporaryNames.h; the new file of a replacement carries the mark of the
// name of the file it is to replace.
//
// A file made by createLinkable() is held with an exclusive advisory lock for as long as it is
// open, so that a later run can tell a file another run is still working on from a leftover.
class TemporaryFile {
public:
    // A file without a name in folder: O_TMPFILE where the file system has it, else a named file
    // that is unlinked at once. It can never be given a name.
    static TemporaryFile createUnnamed(const std::filesystem::path& folder);
    // A file in folder that gets a name only when linkInto() gives it one: O_TMPFILE where the file
    // system has it, else a named file from the start. replacing: the name (in folder) of the file
    // it is to replace, which its temporary names carry the mark of; empty for none.
    static TemporaryFile createLinkable(const std::filesystem::path& folder, std::string_view replacing = {});

    ~TemporaryFile();
    TemporaryFile(TemporaryFile&& other) noexcept;
    TemporaryFile& operator=(TemporaryFile&& other) noexcept;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    FileDescriptor& file() { return file_; }
    const FileDescriptor& file() const { return file_; }
    // Empty for an unnamed file, and after forgetName().
    const std::filesystem::path& path() const { return path_; }
    // True for a file made by createLinkable() that has no name yet.
    bool linkable() const { return linkable_; }

    // Gives a linkable file without a name a temporary name in folder (which must be the one it was
    // made in; folderFile is that folder, open) and returns that name. A named file keeps its name.
    std::string linkInto(const FileDescriptor& folderFile, const std::filesystem::path& folder);
    // Links a linkable file without a name under name in folder; fails with EEXIST when the name is
    // taken, which is never replaced.
    void linkAs(const FileDescriptor& folderFile, const std::string& name);
    // The name now belongs to someone else's file (after a swap that could not be undone): it is
    // neither unlinked nor used again.
    void forgetName() noexcept;
    // Closes and unlinks now; harmless when already done.
    void discard() noexcept;

private:
    TemporaryFile(FileDescriptor file, std::filesystem::path path, bool linkable = false, std::string replacing = {})
        : file_(std::move(file)), path_(std::move(path)), linkable_(linkable), replacing_(std::move(replacing)) {}

    FileDescriptor file_;
    std::filesystem::path path_;
    bool linkable_ = false;
    std::string replacing_; // the name of the file it is to replace, for its temporary names
};

// Flushes a folder's entries (after a rename or unlink in it) to disk.
void syncFolder(const std::filesystem::path& folder);

} // namespace kelvamor
