#include "support/ReplacementFile.h"

#include "support/CreationMask.h"
#include "support/FileError.h"
#include "support/ReadOnlyMode.h"
#include "support/ReplacementTestSeams.h"
#include "support/posix/HeldFilePlatform.h"
#include "support/posix/PosixTimes.h"
#include "support/posix/TemporaryFile.h"

#include <cerrno>
#include <exception>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <cstdio>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace kelvamor {

namespace {

// The folders flushed so far, each with the number of the last swap it covers. Swaps are numbered
// in the order they end; a flush takes a number before it begins, so every swap numbered below
// it is on disk once it returns.
class FolderFlushes {
public:
    static FolderFlushes& instance() {
        static FolderFlushes flushes;
        return flushes;
    }
    std::uint64_t swapEnded() {
        std::lock_guard lock(mutex_);
        return ++counter_;
    }
    bool covers(const FileIdentity& folder, std::uint64_t swapNumber) {
        std::lock_guard lock(mutex_);
        const auto flushed = flushedBefore_.find(key(folder));
        return flushed != flushedBefore_.end() && flushed->second > swapNumber;
    }
    std::uint64_t flushBegins() {
        std::lock_guard lock(mutex_);
        return ++counter_;
    }
    void flushed(const FileIdentity& folder, std::uint64_t flushNumber) {
        std::lock_guard lock(mutex_);
        std::uint64_t& before = flushedBefore_[key(folder)];
        before = std::max(before, flushNumber);
    }

private:
    static std::pair<std::uint64_t, std::uint64_t> key(const FileIdentity& folder) {
        return {folder.device, folder.inode};
    }
    std::mutex mutex_;
    std::uint64_t counter_ = 0;
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::uint64_t> flushedBefore_;
};

std::filesystem::path resolveLinks(const std::filesystem::path& target) {
    std::error_code error;
    // A link (or a chain of them) is followed to the file it names, so that the link survives and
    // the file behind it gets the new content. weakly_canonical also serves a link whose target
    // does not exist yet: the new file is created where the link points. Made absolute first: a
    // bare name that does not exist yet would otherwise stay bare, with no folder to open.
    const std::filesystem::path absolute = std::filesystem::absolute(target, error);
    std::filesystem::path resolved;
    if (!error)
        resolved = std::filesystem::weakly_canonical(absolute, error);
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
        if (size == 0)
            return {};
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

FileDescriptor openFolder(const std::filesystem::path& folder) {
    FileDescriptor file(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), "folder " + folder.string());
    if (!file.isOpen())
        throw EFileError("cannot open the folder " + folder.string(), errno);
    return file;
}

// renameat2 is not wrapped by every C library; the numbers are the kernel's.
constexpr unsigned ExchangeNames = 1u << 1; // RENAME_EXCHANGE
constexpr unsigned NoReplace = 1u << 0;     // RENAME_NOREPLACE

int renameBetween(const FileDescriptor& folder, const std::string& from, const std::string& to, unsigned flags) {
    return ::renameat2(folder.get(), from.c_str(), folder.get(), to.c_str(), flags);
}

// A file system (or kernel) that cannot do the flag at all, as opposed to a failing call.
bool flagUnsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// Gives the new file the original's owner and group, and answers the original's permission bits.
// Only the superuser may give a file away, and a user may give it only a group of their own: when
// that is not allowed, the original is not replaced at all (FileFailure::OwnerNotKept), so that it never
// changes hands behind its owner's back.
mode_t carryOwner(const FileDescriptor& copy, const FileDescriptor& originalFile, const std::string& what) {
    const struct stat original = statOf(originalFile);
    if (::fchown(copy.get(), original.st_uid, original.st_gid) == 0)
        return original.st_mode & 07777;
    if (errno != EPERM)
        throw EFileError("cannot set the owner of " + copy.what(), errno);
    const struct stat now = statOf(copy);
    if (now.st_uid != original.st_uid || now.st_gid != original.st_gid)
        throw EFileError::OwnerNotKept(what + " belongs to " + std::to_string(original.st_uid) + ":" +
                                       std::to_string(original.st_gid));
    return original.st_mode & 07777;
}

} // namespace

// The POSIX replacement, behind ReplacementFile (whose comments say what each step does).
class ReplacementFile::Platform {
public:
    explicit Platform(const std::filesystem::path& target);
    explicit Platform(const HeldFile& original);
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    FileDescriptor& file() { return temporary_.file(); }
    const FileDescriptor& file() const { return temporary_.file(); }
    const std::filesystem::path& target() const { return target_; }
    const std::filesystem::path& temporaryPath() const { return temporary_.path(); }

    void keepTimes(const timespec& accessed, const timespec& modified);
    void startWriteback(std::uint64_t offset, std::uint64_t length) noexcept;

    void finish();
    void makeDurable();
    void markDurable();
    void swap(bool settleNow = true);
    void settle();

    void commit();
    void abandon() noexcept;
    bool committed() const { return committed_; }

private:
    void copyOwnerAndAttributes();
    void checkUnchanged() const;
    void exchange(const std::string& temporaryName);
    void replaceThroughAside(const std::string& temporaryName);
    bool stillAsRead(const std::string& name) const;
    void putBack(const std::string& aside);
    void swapBack(const std::string& movedOut);
    void flushFolder();
    void placeNew();
    void rewriteInPlace();
    void waitForWriteback() noexcept;

    std::filesystem::path target_;
    std::string leaf_;
    FileDescriptor ownOriginal_;               // when the object opened the original itself
    const FileDescriptor* original_ = nullptr; // null when the target did not exist
    FileIdentity seen_;
    mode_t originalMode_ = 0; // permission bits, taken with the owner when the new file was made
    FileDescriptor folder_;
    TemporaryFile temporary_;
    std::optional<std::pair<timespec, timespec>> times_;
    bool inPlaceForLinks_ = false;
    bool finished_ = false;
    bool durable_ = false;
    bool committed_ = false;
    std::string movedOut_;         // the temporary name of the file that moved out, until settle()
    std::uint64_t swapNumber_ = 0; // when it was swapped, in the order of FolderFlushes (see settle())
    // The write-back request in hand (see startWriteback()); waited for before the new file is
    // finished or discarded, and before the file goes with this object (declared after it).
    std::future<void> writeback_;
};

ReplacementFile::Platform::Platform(const std::filesystem::path& target)
    : target_(resolveLinks(target)), leaf_(target_.filename().string()), ownOriginal_(openOriginal(target_)),
      folder_(openFolder(target_.parent_path())),
      temporary_(TemporaryFile::createLinkable(target_.parent_path(), leaf_)) {
    if (ownOriginal_.isOpen()) {
        original_ = &ownOriginal_;
        seen_ = FileIdentity::of(ownOriginal_);
        inPlaceForLinks_ = seen_.links > 1;
        if (!inPlaceForLinks_)
            originalMode_ = carryOwner(temporary_.file(), ownOriginal_, target_.string());
        WaitPastChangeTime(seen_);
    }
}

namespace {

const HeldFile& replaceable(const HeldFile& original) {
    const std::string what = "file " + original.path().string();
    if (!original.writable())
        throw EFileError(what + " is read-only", EACCES);
    if (original.lock() != HeldFile::Lock::Exclusive)
        throw EFileError(what + " is in use", EWOULDBLOCK);
    if (original.platform().identity.links > 1)
        throw EFileError(what + " has " + std::to_string(original.platform().identity.links) + " hard links", EMLINK);
    return original;
}

} // namespace

ReplacementFile::Platform::Platform(const HeldFile& original)
    : target_(replaceable(original).path()), leaf_(target_.filename().string()), original_(&original.platform().file),
      seen_(original.platform().identity), folder_(openFolder(target_.parent_path())),
      temporary_(TemporaryFile::createLinkable(target_.parent_path(), leaf_)) {
    // Before anything is copied: a document that would change hands is not worth the copy.
    originalMode_ = carryOwner(temporary_.file(), *original_, target_.string());
}

ReplacementFile::Platform::~Platform() {
    abandon();
}

void ReplacementFile::Platform::abandon() noexcept {
    waitForWriteback();
    temporary_.discard();
    ownOriginal_.closeQuietly();
}

void ReplacementFile::Platform::keepTimes(const timespec& accessed, const timespec& modified) {
    times_ = {accessed, modified};
}

void ReplacementFile::Platform::startWriteback(std::uint64_t offset, std::uint64_t length) noexcept {
    // Asking the system to write a span back waits while the span's pages are handed to the disk
    // (for a large span written all over, a good part of the time its copy took), time in which the
    // writer can go on: the request is made on a thread of its own, one request at a time.
    waitForWriteback();
    FileDescriptor& file = temporary_.file();
    try {
        writeback_ = std::async(std::launch::async, [&file, offset, length] { file.startWriteback(offset, length); });
    } catch (const std::exception&) {
        // No thread to be had: the request is made here.
        file.startWriteback(offset, length);
    }
}

void ReplacementFile::Platform::waitForWriteback() noexcept {
    if (writeback_.valid())
        writeback_.wait();
}

void ReplacementFile::Platform::finish() {
    if (finished_)
        return;
    waitForWriteback();
    try {
        if (!original_) {
            if (::fchmod(temporary_.file().get(), 0666 & ~CreationMask()) != 0)
                throw EFileError("cannot set the permissions of " + temporary_.file().what(), errno);
        } else if (!inPlaceForLinks_) {
            copyOwnerAndAttributes();
        }
        if (times_) {
            const timespec times[2] = {times_->first, times_->second};
            if (::futimens(temporary_.file().get(), times) != 0)
                throw EFileError("cannot set the times of " + temporary_.file().what(), errno);
        }
        temporary_.file().startWriteback();
    } catch (...) {
        abandon();
        throw;
    }
    finished_ = true;
}

void ReplacementFile::Platform::makeDurable() {
    if (durable_)
        return;
    finish();
    try {
        // Owner, mode, attributes and times were set first, so they reach the disk with the data.
        temporary_.file().sync();
    } catch (...) {
        abandon();
        throw;
    }
    durable_ = true;
}

void ReplacementFile::Platform::markDurable() {
    if (finished_)
        durable_ = true;
}

void ReplacementFile::Platform::commit() {
    finish();
    makeDurable();
    swap();
}

void ReplacementFile::Platform::swap(bool settleNow) {
    if (committed_)
        return;
    makeDurable();
    try {
        if (!original_)
            placeNew();
        else if (inPlaceForLinks_)
            rewriteInPlace();
        else
            exchange(temporary_.linkInto(folder_, target_.parent_path()));
        committed_ = true;
        swapNumber_ = FolderFlushes::instance().swapEnded();
        if (movedOut_.empty())
            abandon(); // the new file's descriptor and any temporary name
    } catch (...) {
        abandon();
        throw;
    }
    if (settleNow)
        settle();
}

void ReplacementFile::Platform::flushFolder() {
    const int fault = InjectedFault(ReplacementStep::FolderFlush, target_);
    if (fault != 0)
        throw EFileError("cannot flush the folder " + target_.parent_path().string(), fault);
    FolderFlushes& flushes = FolderFlushes::instance();
    const FileIdentity folder = FileIdentity::of(folder_);
    if (swapNumber_ != 0 && flushes.covers(folder, swapNumber_))
        return;
    const std::uint64_t flush = flushes.flushBegins();
    folder_.sync();
    flushes.flushed(folder, flush);
}

void ReplacementFile::Platform::settle() {
    if (movedOut_.empty())
        return;
    const std::string name = movedOut_;
    const std::string movedOutPath = (target_.parent_path() / name).string();
    try {
        // The swap made durable first: until then a power loss may bring the old name back, and the
        // old content must still be there under it.
        try {
            flushFolder();
        } catch (const EFileError& error) {
            movedOut_.clear();
            throw EFileError(target_.string() +
                                 " has its new content, but the folder could not be flushed, so the change "
                                 "may not survive a power loss; its old content is kept as " +
                                 movedOutPath,
                             error.ErrorNumber);
        }
        const FileIdentity original = FileIdentity::of(*original_);
        if (original.size != seen_.size || !(original.modified == seen_.modified)) {
            movedOut_.clear();
            swapBack(name);
            try {
                folder_.sync();
            } catch (const EFileError&) {
            }
            committed_ = false;
            throw EFileError::Changed(target_.string() + " was changed by another program while it was rewritten");
        }
        movedOut_.clear();
        int fault = InjectedFault(ReplacementStep::OldContentRemoval, target_);
        if (fault == 0 && ::unlinkat(folder_.get(), name.c_str(), 0) != 0)
            fault = errno;
        if (fault != 0)
            throw EFileError(target_.string() +
                                 " has its new content, but its old content could not be removed; it is "
                                 "left as " +
                                 movedOutPath,
                             fault);
    } catch (...) {
        abandon();
        throw;
    }
    abandon();
}

void ReplacementFile::Platform::checkUnchanged() const {
    const std::string what = target_.string();
    if (!FileIdentity::of(*original_).unchangedSince(seen_))
        throw EFileError::Changed(what + " was changed by another program while it was rewritten");
    const std::optional<FileIdentity> named = FileIdentity::ofEntry(folder_, leaf_);
    if (!named)
        throw EFileError::Changed(what + " was removed or renamed by another program while it was rewritten");
    if (!named->sameFile(seen_))
        throw EFileError::Changed(what + " was replaced by another file while it was rewritten");
}

bool ReplacementFile::Platform::stillAsRead(const std::string& name) const {
    // Its change time moved with the rename itself, so it is not compared; a write shows in its
    // size or modification time, a change of permissions in its mode.
    const std::optional<FileIdentity> entry = FileIdentity::ofEntry(folder_, name);
    const FileIdentity original = FileIdentity::of(*original_);
    return entry && entry->sameFile(seen_) && original.size == seen_.size && original.modified == seen_.modified &&
           original.mode == seen_.mode;
}

void ReplacementFile::Platform::exchange(const std::string& temporaryName) {
    checkUnchanged();
    NotifyBeforeRename(target_);
    if (!UsedReplacementFeatures().exchange) {
        replaceThroughAside(temporaryName);
        return;
    }
    if (renameBetween(folder_, temporaryName, leaf_, ExchangeNames) != 0) {
        if (errno == ENOENT)
            throw EFileError::Changed(target_.string() +
                                      " was removed or renamed by another program while it was rewritten");
        if (!flagUnsupported(errno))
            throw EFileError("cannot put the new file in place of " + target_.string(), errno);
        replaceThroughAside(temporaryName);
        return;
    }
    // The temporary name now holds whatever stood under the file's name: it must be the file that
    // was read, still as it was. From here the name belongs to that file, not to the new one.
    temporary_.forgetName();
    if (stillAsRead(temporaryName)) {
        movedOut_ = temporaryName; // settle() checks once more and removes the name
        return;
    }
    swapBack(temporaryName);
    throw EFileError::Changed(target_.string() + " was changed by another program while it was rewritten");
}

void ReplacementFile::Platform::replaceThroughAside(const std::string& temporaryName) {
    // No atomic exchange: the file is renamed aside first, so that what was renamed away can be
    // checked to be the very file that was read, still as it was; only then does the new file
    // take the name, which nobody may have taken meanwhile. Anything that moved is put back.
    const std::string aside = FreshTemporaryName(leaf_);
    if (renameBetween(folder_, leaf_, aside, NoReplace) != 0) {
        int error = errno;
        if (flagUnsupported(error))
            error = ::renameat(folder_.get(), leaf_.c_str(), folder_.get(), aside.c_str()) == 0 ? 0 : errno;
        if (error == ENOENT)
            throw EFileError::Changed(target_.string() +
                                      " was removed or renamed by another program while it was rewritten");
        if (error != 0)
            throw EFileError("cannot put the new file in place of " + target_.string(), error);
    }
    if (!stillAsRead(aside)) {
        putBack(aside);
        throw EFileError::Changed(target_.string() + " was changed by another program while it was rewritten");
    }
    int error = renameBetween(folder_, temporaryName, leaf_, NoReplace) == 0 ? 0 : errno;
    if (error != 0 && flagUnsupported(error)) {
        // Without the flag: a link never replaces a name that was taken meanwhile.
        error = ::linkat(folder_.get(), temporaryName.c_str(), folder_.get(), leaf_.c_str(), 0) == 0 ? 0 : errno;
        if (error == 0)
            ::unlinkat(folder_.get(), temporaryName.c_str(), 0);
    }
    if (error == EEXIST)
        throw EFileError::Changed(target_.string() +
                                  " was created anew by another program while it was rewritten; the "
                                  "content it replaced is kept as " +
                                  (target_.parent_path() / aside).string());
    if (error != 0) {
        putBack(aside);
        throw EFileError("cannot put the new file in place of " + target_.string(), error);
    }
    temporary_.forgetName();
    movedOut_ = aside; // settle() checks once more and removes the name
}

void ReplacementFile::Platform::putBack(const std::string& aside) {
    // Only under a free name: a file someone put there since stays, and the moved one keeps its name.
    if (renameBetween(folder_, aside, leaf_, NoReplace) == 0)
        return;
    int error = errno;
    if (flagUnsupported(error))
        error = ::linkat(folder_.get(), aside.c_str(), folder_.get(), leaf_.c_str(), 0) == 0 &&
                        ::unlinkat(folder_.get(), aside.c_str(), 0) == 0
                    ? 0
                    : errno;
    if (error == 0)
        return;
    throw EFileError(target_.string() +
                         " changed while it was rewritten, and the other program's file could not be put back; it is " +
                         (target_.parent_path() / aside).string(),
                     error == EEXIST ? EBUSY : error);
}

void ReplacementFile::Platform::swapBack(const std::string& movedOut) {
    // Only while the file's name still holds the new file: a file someone put there since stays.
    const std::optional<FileIdentity> named = FileIdentity::ofEntry(folder_, leaf_);
    const FileIdentity created = FileIdentity::of(temporary_.file());
    if (named && named->sameFile(created)) {
        if (UsedReplacementFeatures().exchange && renameBetween(folder_, movedOut, leaf_, ExchangeNames) == 0) {
            ::unlinkat(folder_.get(), movedOut.c_str(), 0); // now the new file
            return;
        }
        // The new file under the name is ours and goes: the other program's file takes its name back.
        if (::renameat(folder_.get(), movedOut.c_str(), folder_.get(), leaf_.c_str()) == 0)
            return;
    }
    // The other program's file keeps the temporary name; it must not be removed.
    const int error = errno;
    throw EFileError(target_.string() +
                         " changed while it was rewritten, and the other program's file could not be "
                         "put back; it is " +
                         (target_.parent_path() / movedOut).string(),
                     named && !named->sameFile(created) ? EBUSY : error);
}

void ReplacementFile::Platform::placeNew() {
    // The file did not exist when the replacement began: one that appeared since is never replaced.
    if (temporary_.linkable()) {
        try {
            temporary_.linkAs(folder_, leaf_);
        } catch (const EFileError& error) {
            if (error.ErrorNumber == EEXIST)
                throw EFileError::Changed(target_.string() + " was created by another program meanwhile");
            throw;
        }
        return;
    }
    const std::string temporaryName = temporary_.path().filename().string();
    if (renameBetween(folder_, temporaryName, leaf_, NoReplace) == 0) {
        temporary_.forgetName();
        return;
    }
    if (errno == EEXIST)
        throw EFileError::Changed(target_.string() + " was created by another program meanwhile");
    if (!flagUnsupported(errno))
        throw EFileError("cannot give the new file the name " + target_.string(), errno);
    if (::linkat(folder_.get(), temporaryName.c_str(), folder_.get(), leaf_.c_str(), 0) != 0) {
        if (errno == EEXIST)
            throw EFileError::Changed(target_.string() + " was created by another program meanwhile");
        throw EFileError("cannot give the new file the name " + target_.string(), errno);
    }
    // abandon() removes the temporary name; the file keeps its new one.
}

void ReplacementFile::Platform::copyOwnerAndAttributes() {
    FileDescriptor& copy = temporary_.file();
    // The owner went over when the new file was made (changing it clears the set-user-id and
    // set-group-id bits, which chmod below restores). Owner and permission bits are those seen
    // then: a change to them since moved the original's change time, and the swap refuses it.

    // Every attribute goes over (user.*, ACLs as system.posix_acl_*, security labels). One that
    // cannot be set fails the replacement: silently dropping an ACL would widen or narrow who may
    // read the document. A value the new file already carries (a label the system gave it) is left.
    const std::vector<char> names = attributeNames(*original_);
    for (std::size_t at = 0; at < names.size();) {
        const char* name = names.data() + at;
        const std::string nameText(name);
        at += nameText.size() + 1;
        const auto value = attributeValue(*original_, name);
        if (!value)
            continue; // removed since the listing
        if (attributeValue(copy, name) == value)
            continue;
        if (::fsetxattr(copy.get(), name, value->data(), value->size(), 0) != 0)
            throw EFileError("cannot copy the attribute " + nameText + " to " + copy.what(), errno);
    }

    if (::fchmod(copy.get(), originalMode_) != 0)
        throw EFileError("cannot set the permissions of " + copy.what(), errno);
}

void ReplacementFile::Platform::rewriteInPlace() {
    // Only for a file opened here (a settings file), never for a document: see the constructors.
    checkUnchanged();
    FileDescriptor& copy = temporary_.file();
    FileDescriptor& original = ownOriginal_;
    const std::uint64_t newSize = copy.size();
    // Reserve the blocks first (without changing the size), so that "disk full" shows before the
    // original is touched. File systems without fallocate simply skip the reservation.
    if (newSize > 0 && ::fallocate(original.get(), FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(newSize)) != 0 &&
        errno != EOPNOTSUPP)
        throw EFileError("cannot reserve space for " + original.what(), errno);

    // From here on the original is overwritten; a copy of its old content allows to put it back.
    TemporaryFile backup = TemporaryFile::createUnnamed(target_.parent_path());
    copyContent(original, backup.file());
    try {
        copyContent(copy, original);
        original.sync();
    } catch (const EFileError& failure) {
        try {
            copyContent(backup.file(), original);
            original.sync();
        } catch (const EFileError& restoreFailure) {
            throw EFileError(failure.Message + "; restoring the original content failed too (" +
                                 restoreFailure.Message + ")",
                             failure.ErrorNumber);
        }
        throw;
    }
}

// ReplacementFile: the seam's operations, each handed to the POSIX replacement.

ReplacementFile::ReplacementFile(const std::filesystem::path& target) : platform_(std::make_unique<Platform>(target)) {}

ReplacementFile::ReplacementFile(const HeldFile& original) : platform_(std::make_unique<Platform>(original)) {}

ReplacementFile::~ReplacementFile() = default;

const std::string& ReplacementFile::what() const {
    return platform_->file().what();
}

std::uint64_t ReplacementFile::size() const {
    return platform_->file().size();
}

std::size_t ReplacementFile::readAt(std::uint64_t offset, std::span<std::uint8_t> data) const {
    return platform_->file().readAt(offset, data);
}

void ReplacementFile::writeAt(std::uint64_t offset, std::span<const std::uint8_t> data) {
    platform_->file().writeAt(offset, data);
}

std::optional<std::uint64_t> ReplacementFile::copyFrom(const HeldFile& source, std::uint64_t sourceOffset,
                                                       std::uint64_t offset, std::uint64_t length) {
    return platform_->file().copyFrom(source.platform().file, sourceOffset, offset, length);
}

void ReplacementFile::startWriteback(std::uint64_t offset, std::uint64_t length) noexcept {
    platform_->startWriteback(offset, length);
}

const std::filesystem::path& ReplacementFile::target() const {
    return platform_->target();
}

const std::filesystem::path& ReplacementFile::temporaryPath() const {
    return platform_->temporaryPath();
}

void ReplacementFile::keepTimes(const FileTimes& times) {
    platform_->keepTimes(TimespecOf(times.accessed), TimespecOf(times.modified));
}

void ReplacementFile::finish() {
    platform_->finish();
}

void ReplacementFile::makeDurable() {
    platform_->makeDurable();
}

void ReplacementFile::markDurable() {
    platform_->markDurable();
}

void ReplacementFile::swap(bool settleNow) {
    platform_->swap(settleNow);
}

void ReplacementFile::settle() {
    platform_->settle();
}

void ReplacementFile::commit() {
    platform_->commit();
}

void ReplacementFile::abandon() noexcept {
    platform_->abandon();
}

bool ReplacementFile::committed() const {
    return platform_->committed();
}

} // namespace kelvamor
