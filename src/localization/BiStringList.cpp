/*
 * Keeps a language's keys and values in two parallel vectors sorted by CompareLanguageKeys. Assign
 * sorts them once and Lookup bisects them, so both must use this one order.
 */
#include "localization/BiStringList.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "localization/AsciiText.h"

namespace kelvamor {

// Examples: "abc" against "ABD" compares C with D and gives -1. "AB" against "ABC" has an equal
// common part, so the shorter sorts first and gives -1.
int CompareLanguageKeys(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto ca = static_cast<unsigned char>(AsciiUpper(a[i]));
        const auto cb = static_cast<unsigned char>(AsciiUpper(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

void TBiStringList::Assign(std::vector<std::string> keys, std::vector<std::string> values) {
    if (keys.size() != values.size())
        throw std::invalid_argument("TBiStringList::Assign: key and value lists differ in length");

    std::vector<std::size_t> order(keys.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Sorts index positions rather than strings, so each value follows its key. stable_sort keeps
    // duplicate keys in their input order.
    std::stable_sort(order.begin(), order.end(), [&keys](std::size_t left, std::size_t right) {
        return CompareLanguageKeys(keys[left], keys[right]) < 0;
    });

    std::vector<std::string> sortedKeys;
    std::vector<std::string> sortedValues;
    sortedKeys.reserve(order.size());
    sortedValues.reserve(order.size());
    for (const std::size_t index : order) {
        sortedKeys.push_back(std::move(keys[index]));
        sortedValues.push_back(std::move(values[index]));
    }
    Keys = std::move(sortedKeys);
    Values = std::move(sortedValues);
}

void TBiStringList::Clear() {
    Keys.clear();
    Values.clear();
}

bool TBiStringList::Lookup(std::string_view key, std::string& value) const {
    std::ptrdiff_t lo = 0;
    // Signed bounds let an empty list give hi = -1, which ends the loop at once.
    std::ptrdiff_t hi = static_cast<std::ptrdiff_t>(Keys.size()) - 1;
    while (lo <= hi) {
        const std::ptrdiff_t mid = lo + (hi - lo) / 2;
        const int order = CompareLanguageKeys(Keys[static_cast<std::size_t>(mid)], key);
        if (order < 0) {
            lo = mid + 1;
        } else if (order == 0) {
            value = Values[static_cast<std::size_t>(mid)];
            return true;
        } else {
            hi = mid - 1;
        }
    }
    // On a miss, value is left untouched.
    return false;
}

} // namespace kelvamor
