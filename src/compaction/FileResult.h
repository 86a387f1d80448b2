#pragma once

#include <cstdint>
#include <string>

namespace kelvamor {

// What became of one file of a run.
enum class FileOutcome {
    Counted,         // counting pass: only counted, never opened
    NotCompound,     // examined; no compound-file signature
    Compacted,       // rewritten, and its size changed
    AlreadyMinimal,  // rewritten to the same size
    SkippedLocked,   // in use: held by another handle of the program or open in an office program
    SkippedReadOnly, // no write permission
    Damaged,         // carries the signature but its structure is broken; left as it was
    Failed,          // anything else (disk full, I/O error...); left as it was, Reason says why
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
               Outcome == FileOutcome::Damaged || Outcome == FileOutcome::Failed;
    }
};

} // namespace kelvamor
