/*
 * Matches file names against a wildcard mask without regard to case: mask and name are both
 * lowered with WideToLower, '*' takes any run of characters and '?' exactly one. A mask ending in
 * ".*" also matches names that the part before it matches, so "data.*" accepts "data".
 */
#include "support/FileMask.h"

#include "support/WideStrings.h"

namespace kelvamor {

namespace {

bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Units of the character that starts at `pos` (2 for a surrogate pair).
std::size_t characterLength(std::u16string_view text, std::size_t pos) {
    // An unpaired surrogate counts as one unit on its own.
    return (isHighSurrogate(text[pos]) && pos + 1 < text.size() && isLowSurrogate(text[pos + 1])) ? 2 : 1;
}

} // namespace

TFileMask::TFileMask(std::u16string_view mask) : folded_(WideToLower(std::u16string(mask))) {}

bool TFileMask::hasWildcards(std::u16string_view mask) {
    return mask.find_first_of(u"*?") != std::u16string_view::npos;
}

bool TFileMask::matches(std::u16string_view name) const {
    const std::u16string foldedName = WideToLower(std::u16string(name));
    if (matchFolded(folded_, foldedName)) {
        return true;
    }
    const std::u16string_view mask = folded_;
    return mask.size() >= 2 && mask.substr(mask.size() - 2) == u".*" &&
           matchFolded(mask.substr(0, mask.size() - 2), foldedName);
}

bool TFileMask::matchFolded(std::u16string_view mask, std::u16string_view name) {
    // Greedy matching with one remembered star: linear in practice and never exponential,
    // whatever a hostile name looks like.
    std::size_t m = 0;
    std::size_t n = 0;
    std::size_t starMask = std::u16string_view::npos;
    std::size_t starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == u'*') {
            starMask = ++m;
            starName = n;
        } else if (m < mask.size() && mask[m] == u'?') {
            ++m;
            n += characterLength(name, n);
        } else if (m < mask.size() && mask[m] == name[n]) {
            ++m;
            ++n;
        } else if (starMask != std::u16string_view::npos) {
            // Backtrack: the last star takes one more character of the name and matching resumes
            // after it. For "a*c" against "abc", the star first takes nothing and 'c' fails on
            // 'b'; then the star takes "b" and 'c' matches.
            m = starMask;
            starName += characterLength(name, starName);
            n = starName;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest; anything else left in the mask, a '?' included, fails.
    while (m < mask.size() && mask[m] == u'*') {
        ++m;
    }
    return m == mask.size();
}

} // namespace kelvamor
