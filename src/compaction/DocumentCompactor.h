#pragma once

#include "compaction/FileResult.h"
#include "compaction/ScanState.h"

#include <cstdint>
#include <string>

namespace kelvamor {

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
// identifier. The document is replaced only when the new file is complete (and verified); on any
// failure it stays as it was. Raises ECDStorageError at the first failing storage call.
void CompactDocument(const std::u16string& fileName, const CompactionSettings& settings = {});

// The size the document would have after CompactDocument, found by compacting it into a
// temporary storage only. The document is not changed. Raises ECDStorageError.
std::uint64_t MeasureCompaction(const std::u16string& fileName);

// The work of the per-file step without the counting: examines the file, compacts a compound
// document (or measures it in a dry run), keeps its times. Reads state's settings and flags only,
// so several documents may be handled at once. backupName: where the original goes first (empty
// for none). Never raises: what happened is in the result.
FileResult ExamineFile(const std::u16string& fileName, const ScanState& state, const std::u16string& backupName = {});
// Adds what became of one file of the work pass to the run's statistics.
void CountResult(const FileResult& result, ScanState& state);

// The per-file step of a run: in the counting pass it only counts; in the work pass it examines
// the file (ExamineFile) and adds the result to the run's statistics (CountResult). Never raises.
FileResult ProcessFile(const std::u16string& fileName, ScanState& state, const std::u16string& backupName = {});

} // namespace kelvamor
