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

    std::int64_t BytesSaved() const {
        return static_cast<std::int64_t>(SizeBefore) - static_cast<std::int64_t>(SizeAfter);
    }
    // Found to be a compound document that the run could not compact.
    bool NotCompacted() const {
        return Outcome == FileOutcome::SkippedLocked || Outcome == FileOutcome::SkippedReadOnly ||
               Outcome == FileOutcome::Damaged || Outcome == FileOutcome::Failed ||
               Outcome == FileOutcome::ChangedDuringCompaction || Outcome == FileOutcome::SkippedHardLinked;
    }
};

} // namespace kelvamor
