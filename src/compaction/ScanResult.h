#pragma once

#include "compaction/ScanState.h"

#include <array>
#include <optional>
#include <string>

namespace kelvamor {

// The labels before the three counts; the user interface puts the current language's texts here.
struct ResultPrefixes {
    std::u16string FilesExamined = u"Files examined: ";
    std::u16string CompoundFound = u"Compound documents found: ";
    std::u16string BytesSaved = u"Bytes saved: ";
};

// The three result lines: each prefix followed by its count in digit groups ("1 200 000").
std::array<std::u16string, 3> ResultLines(const ScanState& state, const ResultPrefixes& prefixes);
// The same lines joined by "\r\n", as the result label shows them.
std::u16string ResultText(const ScanState& state, const ResultPrefixes& prefixes);
// The progress position in percent, FilesExamined * 100 / FilesCounted rounded to the nearest
// integer (above 100 when files were added between the passes); none while nothing was counted.
std::optional<int> ProgressPosition(const ScanState& state);

} // namespace kelvamor
