#pragma once

#include "support/FileDescriptor.h"
#include "support/FileIdentity.h"
#include "support/TemporaryFile.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace kelvamor {

class HeldFile;

// The platform seam of a document's replacement. Everything the compaction does with files for a
// replacement goes through these operations, and a second platform is a second implementation of
// them (the POSIX one is HeldFile.cpp, ReplacementFile.cpp, FileDescriptor.cpp, TemporaryFile.cpp):
// - hold a document: HeldFile::open (opened once, locked, its state taken before the first read);
// - create the unnamed new file beside it: ReplacementFile(const HeldFile&);
// - read and write by position, copy a range inside the system: FileDescriptor::readAt, writeAt,
//   copyFrom (returns nothing where the system cannot; the caller then reads and writes);
// - finish: owner, permissions, attributes and times given, data on its way to disk
//   (ReplacementFile::keepTimes, finish; FileDescriptor::startWriteback);
// - make durable: ReplacementFile::makeDurable, or for many at once FileDescriptor::syncFileSystem
//   then ReplacementFile::markDurable;
// - compare and swap: ReplacementFile::swap (EFileChanged when the document changed), then
//   ReplacementFile::settle (the folder flushed, the old content's name removed);
// - documents other processes hold open, looked for once per batch: OpenFileHolders;
// - leftovers of an interrupted run found, proven not needed and removed: SweepLeftovers;
// - release: the held document's handle closed (HeldFile's destructor).
// Failures are EFileError (EFileChanged, EOwnerNotKept) with the system's error number.

// The new content of a file, written beside it and put in its place only by commit(), so that the
// file is never seen half-written, stays as it was on any failure, and is never put in place over
// a change someone else made meanwhile.
//
// - The new content goes to a file without a name in the same folder (O_TMPFILE), which gets a
//   name only when it takes the file's place: a kill at any moment leaves nothing behind. File
//   systems without unnamed files get a named temporary file (see TemporaryFile) instead.
// - commit() goes through four steps, which a caller may also take one by one, in this order:
//   finish() gives the new file the original's permission bits, owner and group (as far as
//   allowed), every extended attribute (ACLs and security labels included) and, if asked, its
//   times; makeDurable() puts it on disk; swap() puts it in place (see below); settle() checks the
//   file that moved out once more after the folder's flush.
// - Compare and swap: the original is replaced only when, with the new file on disk, the name
//   still leads to the very file that was read and that file's size, modification time and change
//   time are still those seen when it was opened. Where the file system can exchange two names
//   atomically, the new file is exchanged with the original, the file that moved out is checked
//   once more, and a file that turns out to have changed is swapped back. Elsewhere the original
//   is first renamed aside, checked there to be the file that was read, still as it was, and only
//   then does the new file take the name, never over a file created there meanwhile; whatever
//   moved is put back. Between those two renames the name is missing for an instant. A changed
//   original raises EFileChanged and stays as the other program left it.
//   The file that moved out keeps a temporary name (carrying the mark of the original's name)
//   until the folder is flushed and is checked once more before that name goes, which also
//   catches a program that opened the file just before the swap and wrote just after it. A
//   program that keeps the file open and writes much later writes into the old file; no
//   replacement by rename can see that.
// - A symbolic link stays a link: the file it names is replaced.
// Destroying an uncommitted ReplacementFile drops the new content and leaves the original.
class ReplacementFile {
public:
    // Opens and locks target itself (exclusive advisory lock) and takes its state at once. Throws
    // EFileError when the file cannot be replaced: it is locked (EWOULDBLOCK), read-only (EACCES:
    // no write permission bit set, which also holds for the superuser, as a read-only attribute
    // would), not a regular file (EINVAL), or the new file cannot be made. A target that does not
    // exist is created by commit(); one with several hard links is rewritten in place from the
    // finished copy, so that every link keeps seeing it.
    explicit ReplacementFile(const std::filesystem::path& target);
    // The replacement of a file the caller holds, in the state it saw before reading it. Throws
    // EFileError as above, and EMLINK for a file with several hard links: rewriting it in place
    // could not survive a crash half-way, so such a file is not replaced.
    explicit ReplacementFile(const HeldFile& original);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Where the new content is written.
    FileDescriptor& file() { return temporary_.file(); }
    // The file that commit() replaces (symbolic links resolved).
    const std::filesystem::path& target() const { return target_; }
    // The new file's name while it has one before commit(); empty while it has none.
    const std::filesystem::path& temporaryPath() const { return temporary_.path(); }

    // The times the new file is to have (last access, last modification).
    void keepTimes(const timespec& accessed, const timespec& modified);

    // The steps of commit(), for callers that make many files durable before swapping them:
    // owner, permissions, attributes and times of the new file, and its data on the way to disk
    // (when many files are finished first and made durable after, the file system commits them
    // together instead of one by one);
    void finish();
    // its content on disk (finish() first, when not done);
    void makeDurable();
    // or, instead of makeDurable(), after finish(): the caller has since flushed the new file's
    // whole file system (FileDescriptor::syncFileSystem) through a descriptor opened before the
    // new content was written, which made it durable; makeDurable() has nothing left to do.
    // Before finish() this does nothing.
    void markDurable();
    // and the compare and swap (makeDurable() first, when not done). With settleNow false the
    // caller calls settle() itself.
    void swap(bool settleNow = true);
    // The folder flushed, so that the swap is durable (a failure raises EFileError and keeps the
    // content that moved out under its temporary name, which a later run removes); a flush of the
    // same folder that began after this swap serves as well, so documents of one folder swapped
    // one after the other and then settled share one flush. Then the file
    // that moved out is checked once more (a program that opened it just before the swap may have
    // written since) and swapped back if it changed (EFileChanged); otherwise its name goes, and a
    // failure to remove it raises EFileError naming it. Part of swap(true).
    void settle();

    // finish(), makeDurable(), swap(), settle(). On failure (EFileError; EFileChanged when the original changed)
    // the original is as it was (or as another program made it) and the new file is gone.
    void commit();
    // Drops the new content; the original stays. Harmless after commit().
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
};

} // namespace kelvamor
