#pragma once

#include "compaction/FileResult.h"
#include "compaction/ScanState.h"

#include <cstdint>
#include <string>

namespace kelvamor {

// True when the file's first 8 bytes are the compound-file signature. Reads those 8 bytes and
// nothing more; any failure (missing, unreadable, locked, shorter) answers false.
bool IsCompoundFile(const std::u16string& fileName);

// Rewrites a compound document into a fresh, minimal file of the same name, keeping its class
// identifier. The document is replaced only when the new file is complete; on any failure it stays
// as it was. Raises ECDStorageError at the first failing storage call.
void CompactDocument(const std::u16string& fileName);

// The size the document would have after CompactDocument, found by compacting it into a
// temporary storage only. The document is not changed. Raises ECDStorageError.
std::uint64_t MeasureCompaction(const std::u16string& fileName);

// The per-file step of a run: in the counting pass it only counts; in the work pass it examines
// the file, compacts a compound document (or measures it in a dry run), keeps its times and adds
// the size difference to the run's statistics. Never raises: what happened is in the result.
FileResult ProcessFile(const std::u16string& fileName, ScanState& state);

} // namespace kelvamor
