#pragma once

#include "support/FileTimes.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace kelvamor {

class HeldFile;

// The platform seam of a document's replacement. Everything the compaction, the command line and
// the window program do with files for a replacement goes through these operations; their POSIX
// implementation is support/posix/*.cpp, and a second platform is a second set of those files
// (chosen in support/CMakeLists.txt), with nothing above support changed:
// - hold a document: HeldFile::open (opened once, locked, its state taken before the first read);
// - read it: HeldFile::size, readAt; know it: HeldFile::key, openedSize, times, links, changedSinceOpened;
// - create the unnamed new file beside it: ReplacementFile(const HeldFile&);
// - write the new file: ReplacementFile::writeAt, readAt, size, startWriteback;
// - copy a range inside the system: ReplacementFile::copyFrom (empty where it cannot: read and write);
// - give owner, permissions, attributes and times: ReplacementFile::keepTimes, finish;
// - make durable: ReplacementFile::makeDurable, or for many files FileSystemFlush then markDurable;
// - compare and swap: ReplacementFile::swap (FileFailure::Changed when the document changed since held);
// - settle: ReplacementFile::settle (folder flushed, old content checked again, its name removed);
// - find documents other processes hold open, once per batch: OpenFileHolders::find;
// - find, prove and remove leftovers of an interrupted run: SweepLeftovers;
// - tell a file named twice: LookUpNamedFile (its FileKey and resolved path);
// - carry a file's times to a copy of it: ReadPreciseFileTimes, SetPreciseFileTimes;
// - release: HeldFile's destructor closes the handle;
// - the compaction's scratch space, a file without a name: ScratchFile.
// Failures are EFileError (FileFailure says which kind) with an error number in errno's terms.

// The new content of a file, written beside it and put in its place only by commit(), so that the
// file is never seen half-written, stays as it was on any failure, and is never put in place over
// a change someone else made meanwhile.
//
// - The new content goes to a file without a name in the same folder (O_TMPFILE on Linux), which gets a
//   name only when it takes the file's place: a kill at any moment leaves nothing behind. File
//   systems without unnamed files get a named temporary file (see TemporaryNames.h) instead.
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
//   original raises EFileError (FileFailure::Changed) and stays as the other program left it.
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

    // The new content, written and read by position: whole transfers (a read is short only at the
    // end) or EFileError naming the new file, as what() does in messages.
    const std::string& what() const;
    std::uint64_t size() const;
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> data) const;
    void writeAt(std::uint64_t offset, std::span<const std::uint8_t> data);
    // Copies up to length bytes of source, from sourceOffset, to offset of the new file inside the
    // system, so that they never pass through the program; returns the bytes copied, fewer only
    // where source ends. Empty, with nothing copied, where the system cannot copy between these two
    // files (another file system, a file system or kernel without it): the caller reads and writes.
    std::optional<std::uint64_t> copyFrom(const HeldFile& source, std::uint64_t sourceOffset, std::uint64_t offset,
                                          std::uint64_t length);
    // Starts writing length bytes from offset to disk without waiting for the disk (nor, where the
    // request itself takes time, for the request); advice only, makeDurable() still decides. Not to
    // be called from two threads at once.
    void startWriteback(std::uint64_t offset, std::uint64_t length) noexcept;
    // The file that commit() replaces (symbolic links resolved).
    const std::filesystem::path& target() const;
    // The new file's name while it has one before commit(); empty while it has none.
    const std::filesystem::path& temporaryPath() const;

    // The times the new file is to have (last access, last modification).
    void keepTimes(const FileTimes& times);

    // The steps of commit(), for callers that make many files durable before swapping them:
    // owner, permissions, attributes and times of the new file, and its data on the way to disk
    // (when many files are finished first and made durable after, the file system commits them
    // together instead of one by one);
    void finish();
    // its content on disk (finish() first, when not done);
    void makeDurable();
    // or, instead of makeDurable(), after finish(): the caller has since flushed the new file's
    // whole file system (FileSystemFlush) through a document held open before the new content
    // was written, which made it durable; makeDurable() has nothing left to do.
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
    // written since) and swapped back if it changed (FileFailure::Changed); otherwise its name goes, and a
    // failure to remove it raises EFileError naming it. Part of swap(true).
    void settle();

    // finish(), makeDurable(), swap(), settle(). On failure (EFileError; FileFailure::Changed when the original
    // changed) the original is as it was (or as another program made it) and the new file is gone.
    void commit();
    // Drops the new content; the original stays. Harmless after commit().
    void abandon() noexcept;
    bool committed() const;

    // The platform's replacement (support/posix/ReplacementFile.cpp on POSIX systems).
    class Platform;

private:
    std::unique_ptr<Platform> platform_;
};

} // namespace kelvamor
