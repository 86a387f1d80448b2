#pragma once

#include "support/FileDescriptor.h"
#include "support/TemporaryFile.h"

#include <filesystem>
#include <optional>

namespace kelvamor {

// The new content of a file, written aside and put in the file's place only by commit(), so that
// the file is never seen half-written and stays as it was on any failure.
//
// - The content goes to a private temporary file beside the file; commit() flushes it, gives it the
//   original's permission bits, owner and group (as far as allowed) and every extended attribute
//   (ACLs and security labels included), then renames it over the original.
// - A symbolic link stays a link: the file it names is replaced.
// - A file with several hard links is rewritten in place from the finished copy, so every link
//   keeps seeing it; should that rewrite fail, the original content is written back.
// - The original is held with an exclusive advisory lock from construction to the end, so another
//   instance of the program cannot open it meanwhile.
// Destroying an uncommitted ReplacementFile removes the temporary file and leaves the original.
class ReplacementFile {
public:
    // Throws EFileError when the file cannot be replaced: it is locked (EWOULDBLOCK), read-only
    // (EACCES: no write permission bit set, which also holds for the superuser, as a read-only
    // attribute would), not a regular file (EINVAL), or the temporary file cannot be made. A
    // target that does not exist is created by commit().
    explicit ReplacementFile(const std::filesystem::path& target);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Where the new content is written.
    FileDescriptor& file() { return temporary_.file(); }
    // The file that commit() replaces (symbolic links resolved).
    const std::filesystem::path& target() const { return target_; }
    // The temporary file's name until commit(); empty for a hard-linked target after commit.
    const std::filesystem::path& temporaryPath() const { return temporary_.path(); }

    // Puts the new content in place. On failure (EFileError) the original is as it was and the
    // temporary file is gone.
    void commit();
    // Drops the new content; the original stays. Harmless after commit().
    void abandon() noexcept;
    bool committed() const { return committed_; }

private:
    void copyOwnerAndAttributes();
    void replaceByRename();
    void rewriteInPlace();

    std::filesystem::path target_;
    FileDescriptor original_; // locked; not open when the target did not exist
    std::optional<std::uint64_t> originalDevice_;
    std::uint64_t originalInode_ = 0;
    TemporaryFile temporary_;
    bool committed_ = false;
};

} // namespace kelvamor
