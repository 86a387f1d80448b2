#pragma once

#include <cstdint>
#include <string>

namespace kelvamor {

// What became of one file of a run.
enum class FileOutcome {
    Counted,         // counting pass: only counted, never opened
    NotCompound,     // examined; no compound-file signature
    Compacted,       // rewritten, and its size changed
    AlreadyMinimal,  // its new file would have been the same size (left as it was when byte for byte the same)
    SkippedLocked,   // in use: held by another handle of the program or open in an office program
    SkippedReadOnly, // no write permission
    Damaged,         // carries the signature but its structure is broken; left as it was
    Failed,          // anything else (disk full, I/O error...); left as it was, Reason says why
    // Another program wrote, replaced or removed it while it was compacted; left as that program
    // left it.
    ChangedDuringCompaction,
    // It has several hard links: rewriting it in place for all of them could not survive a crash
    // half-way, and replacing it would split the links, so it is left as it is.
    SkippedHardLinked,
    // Its owner or group cannot be given to its new file by this user (only the superuser gives
    // files away): replacing it would hand it to someone else, so it is left as it is.
    SkippedOwner,
    // The file cannot be opened or read (no read permission, an I/O error): its signature is
    // unknown, so it is not counted as a compound document found.
    Unreadable,
    // Another instance of the program holds it alone: not even its signature may be read, so it is
    // not counted as a compound document found.
    LockedUnread,
    // Its full name is longer than the system allows: it cannot be opened. For a folder, nothing in
    // it could be listed.
    PathTooLong,
    // A folder that cannot be listed or entered: the files in it were not examined.
    UnreadableFolder,
    // A temporary file an interrupted run left beside its document, proven not needed (the
    // document is whole) and removed. Not a document: it counts towards none of the run's totals.
    LeftoverRemoved,
    // A file named as the program's temporary files that could not be proven not needed (or could
    // not be removed): left as it is. Not a document either.
    LeftoverKept,
};

// The per-file record that ProcessFile fills. Sizes are those of the directory entry; in a dry run
// SizeAfter is the size the document would have.
struct FileResult {
    std::u16string Name;
    FileOutcome Outcome = FileOutcome::Failed;
    std::uint64_t SizeBefore = 0;
    std::uint64_t SizeAfter = 0;
    std::string Reason; // empty unless the document was left unchanged for a reason
    // Counted as a compound document found (the signature was read); sizes and the bytes saved
    // count towards the run's total only then.
    bool Compound = false;
    // The record of a folder (that could not be listed), not of a file: it counts towards none of
    // the run's totals.
    bool Folder = false;

    // The record of a leftover temporary file (removed or kept), not of a document.
    bool Leftover() const { return Outcome == FileOutcome::LeftoverRemoved || Outcome == FileOutcome::LeftoverKept; }

    std::int64_t BytesSaved() const {
        return static_cast<std::int64_t>(SizeBefore) - static_cast<std::int64_t>(SizeAfter);
    }
    // A compound document the run could not compact, or a file or folder it could not look at:
    // something the run left undone (listed by -v; the exit status is 1).
    bool NotCompacted() const {
        switch (Outcome) {
        case FileOutcome::Counted:
        case FileOutcome::NotCompound:
        case FileOutcome::Compacted:
        case FileOutcome::AlreadyMinimal:
        case FileOutcome::LeftoverRemoved:
            return false;
        default:
            return true;
        }
    }
};

} // namespace kelvamor
