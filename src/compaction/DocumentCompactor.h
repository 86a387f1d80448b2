#pragma once

#include "compaction/FileResult.h"
#include "compaction/ScanState.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kelvamor {

class DocumentReplacement;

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
// identifier and times (see DocumentReplacement for each step). A document whose new file would be
// byte for byte the same is left as it is. On any failure it stays as it was. Never raises: what
// happened is in the result.
FileResult CompactDocument(const std::u16string& fileName, const CompactionSettings& settings = {});

// The work of the per-file step without the counting: examines the file, compacts a compound
// document (or measures it in a dry run), keeps its times. Reads state's settings and stop request
// only, so several documents may be handled at once. backupName: where the original goes first
// (empty for none). Never raises: what happened is in the result.
FileResult ExamineFile(const std::u16string& fileName, const ScanState& state, const std::u16string& backupName = {});
// ExamineFile up to the replacement's first step: examines the file and, for a compound document
// that may be replaced, holds it and copies it into its new file (DocumentReplacement::copy).
// Returns the replacement in state Copied, or null when the result is final already (the result is
// filled either way). Never raises.
std::unique_ptr<DocumentReplacement> BeginReplacement(const std::u16string& fileName, const ScanState& state,
                                                      const std::u16string& backupName, FileResult& result);
// The remaining steps of one replacement in state Copied, alone (its new file made durable by its
// own flush, its folder flushed by itself); returns the final result.
FileResult CompleteReplacement(DocumentReplacement& replacement);

// Adds what became of one file of the work pass to the run's statistics.
void CountResult(const FileResult& result, ScanState& state);

// The per-file step of a run: in the counting pass it only counts; in the work pass it examines
// the file (ExamineFile) and adds the result to the run's statistics (CountResult). Never raises.
FileResult ProcessFile(const std::u16string& fileName, ScanState& state, const std::u16string& backupName = {});

} // namespace kelvamor
