#include "support/ReplacementFile.h"

#include "support/FileError.h"
#include "support/ReadOnlyMode.h"

#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace kelvamor {

namespace {

std::filesystem::path resolveLinks(const std::filesystem::path& target) {
    std::error_code error;
    // A link (or a chain of them) is followed to the file it names, so that the link survives and
    // the file behind it gets the new content. weakly_canonical also serves a link whose target
    // does not exist yet: the new file is created where the link points.
    std::filesystem::path resolved = std::filesystem::weakly_canonical(target, error);
    if (error)
        throw EFileError("cannot resolve the path " + target.string(), error.value());
    return resolved;
}

struct stat statOf(const FileDescriptor& file) {
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        throw EFileError("cannot read the attributes of " + file.what(), errno);
    return info;
}

// Opens an existing target for writing, as overwriting it asks for, and locks it against other
// instances of the program. A missing target gives a closed descriptor.
FileDescriptor openOriginal(const std::filesystem::path& target) {
    const std::string what = "file " + target.string();
    // O_NONBLOCK: a FIFO planted under a document's name must not hang the run.
    FileDescriptor file(::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK), what);
    if (!file.isOpen()) {
        if (errno == ENOENT)
            return file;
        throw EFileError("cannot open " + what + " for writing", errno);
    }
    const struct stat info = statOf(file);
    if (!S_ISREG(info.st_mode))
        throw EFileError(what + " is not a regular file", EINVAL);
    if (IsReadOnlyMode(info.st_mode))
        throw EFileError(what + " is read-only", EACCES);
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
        throw EFileError(what + " is in use", errno == EWOULDBLOCK ? EWOULDBLOCK : errno);
    return file;
}

std::vector<char> attributeNames(const FileDescriptor& file) {
    for (;;) {
        const ssize_t size = ::flistxattr(file.get(), nullptr, 0);
        if (size < 0) {
            if (errno == ENOTSUP)
                return {};
            throw EFileError("cannot list the extended attributes of " + file.what(), errno);
        }
        std::vector<char> names(static_cast<std::size_t>(size));
        const ssize_t got = ::flistxattr(file.get(), names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            return names;
        }
        if (errno != ERANGE) // grew between the two calls: ask again
            throw EFileError("cannot list the extended attributes of " + file.what(), errno);
    }
}

// The value of one attribute; nullopt when the file does not have it.
std::optional<std::vector<char>> attributeValue(const FileDescriptor& file, const char* name) {
    for (;;) {
        const ssize_t size = ::fgetxattr(file.get(), name, nullptr, 0);
        if (size < 0) {
            if (errno == ENODATA)
                return std::nullopt;
            throw EFileError(std::string("cannot read the attribute ") + name + " of " + file.what(), errno);
        }
        std::vector<char> value(static_cast<std::size_t>(size));
        const ssize_t got = ::fgetxattr(file.get(), name, value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return value;
        }
        if (errno != ERANGE)
            throw EFileError(std::string("cannot read the attribute ") + name + " of " + file.what(), errno);
    }
}

mode_t creationMask() {
    // umask can only be read by setting it; the program is single-threaded where files are made.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

ReplacementFile::ReplacementFile(const std::filesystem::path& target)
    : target_(resolveLinks(target)), original_(openOriginal(target_)),
      temporary_(TemporaryFile::createBeside(target_)) {
    if (original_.isOpen()) {
        const struct stat info = statOf(original_);
        originalDevice_ = static_cast<std::uint64_t>(info.st_dev);
        originalInode_ = static_cast<std::uint64_t>(info.st_ino);
    }
}

ReplacementFile::~ReplacementFile() { abandon(); }

void ReplacementFile::abandon() noexcept {
    temporary_.discard();
    original_.closeQuietly();
}

void ReplacementFile::commit() {
    if (committed_)
        return;
    try {
        // The new content goes to disk once, in replaceByRename() after owner, mode and attributes
        // are set (so they are durable too), or as the original's own sync in rewriteInPlace().
        if (!original_.isOpen()) {
            if (::fchmod(temporary_.file().get(), 0666 & ~creationMask()) != 0)
                throw EFileError("cannot set the permissions of " + temporary_.file().what(), errno);
            replaceByRename();
        } else {
            // The name must still lead to the file that was locked: had someone put another file
            // there meanwhile, replacing it would destroy a file this program never read.
            struct stat now {};
            if (::stat(target_.c_str(), &now) != 0 || static_cast<std::uint64_t>(now.st_dev) != *originalDevice_ ||
                static_cast<std::uint64_t>(now.st_ino) != originalInode_)
                throw EFileError("file " + target_.string() + " was replaced by another program", EBUSY);
            if (now.st_nlink > 1)
                rewriteInPlace();
            else {
                copyOwnerAndAttributes();
                replaceByRename();
            }
        }
        original_.closeQuietly(); // only held for its lock; everything written went through sync()
        committed_ = true;
    } catch (...) {
        abandon();
        throw;
    }
}

void ReplacementFile::copyOwnerAndAttributes() {
    FileDescriptor& copy = temporary_.file();
    const struct stat info = statOf(original_);
    // Owner first: changing it clears the set-user-id and set-group-id bits, which chmod restores.
    // Only the superuser may give a file away; anyone may keep a group they belong to.
    if (::fchown(copy.get(), info.st_uid, info.st_gid) != 0) {
        if (errno != EPERM)
            throw EFileError("cannot set the owner of " + copy.what(), errno);
        if (::fchown(copy.get(), static_cast<uid_t>(-1), info.st_gid) != 0 && errno != EPERM)
            throw EFileError("cannot set the group of " + copy.what(), errno);
    }

    // Every attribute goes over (user.*, ACLs as system.posix_acl_*, security labels). One that
    // cannot be set fails the replacement: silently dropping an ACL would widen or narrow who may
    // read the document. A value the new file already carries (a label the system gave it) is left.
    const std::vector<char> names = attributeNames(original_);
    for (std::size_t at = 0; at < names.size();) {
        const char* name = names.data() + at;
        const std::string nameText(name);
        at += nameText.size() + 1;
        const auto value = attributeValue(original_, name);
        if (!value)
            continue; // removed since the listing
        if (attributeValue(copy, name) == value)
            continue;
        if (::fsetxattr(copy.get(), name, value->data(), value->size(), 0) != 0)
            throw EFileError("cannot copy the attribute " + nameText + " to " + copy.what(), errno);
    }

    if (::fchmod(copy.get(), info.st_mode & 07777) != 0)
        throw EFileError("cannot set the permissions of " + copy.what(), errno);
}

void ReplacementFile::replaceByRename() {
    temporary_.file().sync();
    temporary_.renameOver(target_);
    temporary_.file().closeQuietly(); // the data is on disk already; nothing a close could lose
}

void ReplacementFile::rewriteInPlace() {
    FileDescriptor& copy = temporary_.file();
    const std::uint64_t newSize = copy.size();
    // Reserve the blocks first (without changing the size), so that "disk full" shows before the
    // original is touched. File systems without fallocate simply skip the reservation.
    if (newSize > 0 && ::fallocate(original_.get(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(newSize)) != 0 &&
        errno != EOPNOTSUPP)
        throw EFileError("cannot reserve space for " + original_.what(), errno);

    // From here on the original is overwritten; a copy of its old content allows to put it back.
    TemporaryFile backup = TemporaryFile::createUnnamed(target_.parent_path());
    copyContent(original_, backup.file());
    try {
        copyContent(copy, original_);
        original_.sync();
    } catch (const EFileError& failure) {
        try {
            copyContent(backup.file(), original_);
            original_.sync();
        } catch (const EFileError& restoreFailure) {
            throw EFileError(failure.Message + "; restoring the original content failed too (" +
                                 restoreFailure.Message + ")",
                             failure.ErrorNumber);
        }
        throw;
    }
    temporary_.discard();
}

} // namespace kelvamor
