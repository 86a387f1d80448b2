#include "compaction/cfb/EntryName.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace kelvamor::cfb {

namespace {

// Units first..last (every step-th) map to unit + offset. The runs are sorted and their spans
// do not overlap, so the run that may hold a unit is found by binary search.
struct UpperCaseRun {
    std::uint16_t first;
    std::uint16_t last;
    std::int32_t offset;
    std::uint16_t step;
};

constexpr UpperCaseRun upperCaseRuns[] = {
#include "compaction/cfb/UpperCaseRuns.inc"
};

} // namespace

char16_t upperCaseUnit(char16_t unit) {
    const auto next = std::upper_bound(std::begin(upperCaseRuns), std::end(upperCaseRuns), unit,
                                       [](char16_t u, const UpperCaseRun& run) { return u < run.first; });
    if (next == std::begin(upperCaseRuns))
        return unit;
    const UpperCaseRun& run = *std::prev(next);
    if (unit > run.last || (unit - run.first) % run.step != 0)
        return unit;
    return static_cast<char16_t>(static_cast<std::int32_t>(unit) + run.offset);
}

int compareEntryNames(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char16_t ua = upperCaseUnit(a[i]);
        const char16_t ub = upperCaseUnit(b[i]);
        if (ua != ub)
            return ua < ub ? -1 : 1;
    }
    return 0;
}

} // namespace kelvamor::cfb
