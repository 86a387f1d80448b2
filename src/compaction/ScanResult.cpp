/*
 * Formats the run's counts for display: three prefixed lines with digits grouped by spaces, joined
 * by CRLF, and a progress percentage rounded to the nearest integer.
 */
#include "compaction/ScanResult.h"

#include "support/WideStrings.h"

namespace kelvamor {

std::array<std::u16string, 3> ResultLines(const ScanState& state, const ResultPrefixes& prefixes) {
    return {prefixes.FilesExamined + IntToWideGrouped(state.FilesExamined, u" "),
            prefixes.CompoundFound + IntToWideGrouped(state.CompoundFound, u" "),
            prefixes.BytesSaved + Int64ToWideGrouped(state.BytesSaved, u" ")};
}

std::u16string ResultText(const ScanState& state, const ResultPrefixes& prefixes) {
    const auto lines = ResultLines(state, prefixes);
    return lines[0] + u"\r\n" + lines[1] + u"\r\n" + lines[2];
}

std::optional<int> ProgressPosition(const ScanState& state) {
    if (state.FilesCounted <= 0)
        return std::nullopt;
    // Multiply first, in 64 bits, then divide rounding half away from zero.
    const std::int64_t product = std::int64_t{state.FilesExamined} * 100;
    const std::int64_t divisor = state.FilesCounted;
    // For 2 examined of 3 counted: (200 + 1) / 3 = 67. A negative product, from a wrapped counter,
    // subtracts half the divisor, so truncation still rounds away from zero.
    const std::int64_t rounded = product >= 0 ? (product + divisor / 2) / divisor : (product - divisor / 2) / divisor;
    return static_cast<int>(rounded);
}

} // namespace kelvamor
