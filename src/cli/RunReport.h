#pragma once

#include "compaction/FileResult.h"
#include "compaction/ScanState.h"

#include <ostream>
#include <string>
#include <vector>

namespace kelvamor {

enum class ReportFormat {
    Tsv, // tab-separated values: a heading row, one row per file, a closing "#summary" row
    // One JSON object per line: one per file, then {"summary": {...}}. A path that is not valid
    // UTF-8 has U+FFFD for each undecodable byte and its exact bytes in "path_bytes_hex".
    JsonLines,
};

// The record of a run for --report: what became of every file the work pass examined. The rows
// are written sorted by path, so runs with any number of jobs give the same report.
class RunReport {
public:
    void add(const FileResult& result) { results_.push_back(result); }
    void write(std::ostream& out, ReportFormat format, const ScanState& state, bool stopped) const;

    // "compacted", "already minimal", "skipped-locked", "skipped-read-only", "damaged", "failed",
    // "not compound".
    static const char* statusText(FileOutcome outcome);

private:
    std::vector<FileResult> results_;
};

} // namespace kelvamor
