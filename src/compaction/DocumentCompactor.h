#pragma once

#include "compaction/FileResult.h"
#include "compaction/ScanState.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kelvamor {

struct PendingReplacement;

// True when the file's first 8 bytes are the compound-file signature. Reads those 8 bytes and
// nothing more; any failure (missing, unreadable, locked, shorter) answers false.
bool IsCompoundFile(const std::u16string& fileName);

// How CompactDocument proves and keeps what it replaces.
struct CompactionSettings {
    // Before the new file takes the document's place it is read back and every stream's bytes,
    // every class identifier, state bits and times are compared with what was read from the
    // document (hashed while it was copied); a difference leaves the document as it was.
    bool Verify = true;
    // When not empty, the original is kept there (see DocumentBackup) before it is replaced.
    std::u16string BackupName;
};

// Rewrites a compound document into a fresh, minimal file of the same name, keeping its class
// identifier and times. The document is opened once and held (locked) from the signature test to
// the swap; its new file is written beside it without a name, verified, flushed to disk, and takes
// the document's place only if the document is still the file that was read, unchanged. A document
// whose new file would be byte for byte the same is left as it is. On any failure it stays as it
// was. Raises ECDStorageError at the first failing storage call; its code is NotCurrent when
// another program changed, replaced or removed the document meanwhile.
void CompactDocument(const std::u16string& fileName, const CompactionSettings& settings = {});

// The size the document would have after CompactDocument, found by compacting it into a
// temporary storage only. The document is not changed. Raises ECDStorageError.
std::uint64_t MeasureCompaction(const std::u16string& fileName);

// The work of the per-file step without the counting: examines the file, compacts a compound
// document (or measures it in a dry run), keeps its times. Reads state's settings and flags only,
// so several documents may be handled at once. backupName: where the original goes first (empty
// for none). Never raises: what happened is in the result.
FileResult ExamineFile(const std::u16string& fileName, const ScanState& state, const std::u16string& backupName = {});
// ExamineFile in two halves, for callers that flush many new files to disk at once: the first does
// everything up to the read-back check of the new file, its flush and the swap, and returns the
// document's pending replacement, or null when the result is final already (the result is filled
// either way); the second checks and flushes the new file (unless done) and swaps it in, and
// completes the result (FinishReplacement, or the steps below). Between the two the document stays
// held. Neither raises.
std::unique_ptr<PendingReplacement> ExamineFileUpToSwap(const std::u16string& fileName, const ScanState& state,
                                                        const std::u16string& backupName, FileResult& result);
// The read-back check of the new file (see CompactionSettings::Verify), unless done already or
// not asked for; false when it failed or the replacement was dropped before (the result says why).
// The later steps do it first when it was not called: no new file is flushed or swapped in
// unchecked.
bool VerifyReplacement(PendingReplacement& pending);
// The new file checked (VerifyReplacement), given its owner, permissions and times, and its data
// on the way to disk; false when that failed (the result then says so and the replacement is
// dropped). Once done, calling it again answers the same and does nothing.
bool StartFlushingReplacement(PendingReplacement& pending);
// The new file checked (VerifyReplacement) and on disk.
bool FlushReplacement(PendingReplacement& pending);
// FlushReplacement for many pending replacements at once (each started with
// StartFlushingReplacement; dropped ones are passed over), each new file checked first (see
// VerifyReplacement), as cheaply as stays honest: those whose documents share a file system are
// made durable together by one flush of that whole file system, made through the descriptor of the
// one of them opened first, so that it reports every write error met since any of their new files
// was begun. A failed flush drops every replacement it stood for (those documents stay as they
// were; their results say why). Where the file system cannot be flushed that way, and for a
// replacement alone on its file system, each new file is flushed by itself.
void FlushReplacements(const std::vector<PendingReplacement*>& replacements);
// The compare and swap, the folder's flush and the last check; returns the final result.
FileResult FinishReplacement(PendingReplacement& pending);
// FinishReplacement in two halves for callers that flush each folder once for many documents: the
// compare and swap without the folder's flush (false when the document stays as it was; the result
// then says why), and after the flush of the folder of pending.Document, the last check.
bool SwapReplacement(PendingReplacement& pending);
FileResult SettleReplacement(PendingReplacement& pending);

// Adds what became of one file of the work pass to the run's statistics.
void CountResult(const FileResult& result, ScanState& state);

// The per-file step of a run: in the counting pass it only counts; in the work pass it examines
// the file (ExamineFile) and adds the result to the run's statistics (CountResult). Never raises.
FileResult ProcessFile(const std::u16string& fileName, ScanState& state, const std::u16string& backupName = {});

} // namespace kelvamor
