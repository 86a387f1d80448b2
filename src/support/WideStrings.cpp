#include "support/WideStrings.h"

#include <algorithm>

namespace kelvamor {

namespace {

// Shifts the units so that ordinal order becomes code-point order: surrogates (0xD800..0xDFFF)
// move above 0xFFFF - 0x800, the private-use and later units (0xE000..0xFFFF) move down by 0x800.
int adjustedUnit(char16_t unit) {
    if (unit >= 0xD800 && unit <= 0xDFFF) {
        return unit + 0x2000;
    }
    if (unit >= 0xE000) {
        return unit - 0x800;
    }
    return unit;
}

} // namespace

std::u16string WideTrim(const std::u16string& text) {
    const std::size_t first = text.find_first_not_of(u' ');
    if (first == std::u16string::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(u' ');
    return text.substr(first, last - first + 1);
}

int WideCompareCodePoints(std::u16string_view a, std::u16string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (a[i] != b[i]) {
            return adjustedUnit(a[i]) - adjustedUnit(b[i]);
        }
    }
    // A text that is the start of the other sorts first; the difference is that of the next
    // unit against the end of the shorter text, as with zero-terminated text (at least 1, so
    // that an embedded zero unit still makes the texts differ).
    if (a.size() > common) {
        return std::max(1, adjustedUnit(a[common]));
    }
    if (b.size() > common) {
        return -std::max(1, adjustedUnit(b[common]));
    }
    return 0;
}

int WideCompareText(const std::u16string& a, const std::u16string& b) {
    return WideCompareCodePoints(WideToLower(a), WideToLower(b));
}

bool WideSameStr(const std::u16string& a, const std::u16string& b) {
    return WideCompareStrLocale(a, b) == 0;
}

bool WideSameText(const std::u16string& a, const std::u16string& b) {
    return WideCompareTextLocale(a, b) == 0;
}

} // namespace kelvamor
