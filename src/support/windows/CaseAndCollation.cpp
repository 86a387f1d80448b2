// Case mapping and comparison in the user's locale, by the system's Unicode tables and collation.
#include "support/WideStrings.h"

#include <climits>

#include "support/windows/Win32.h"

namespace kelvamor {

namespace {

// The simple case mapping of the invariant locale, unit for unit: the length never changes, and no
// language's rules (Turkish dotless i) apply.
std::u16string mapCase(const std::u16string& text, DWORD flags) {
    if (text.empty() || text.size() > INT_MAX)
        return text;
    std::u16string out(text.size(), u'\0');
    const int length = ::LCMapStringEx(LOCALE_NAME_INVARIANT, flags, reinterpret_cast<const wchar_t*>(text.data()),
                                       static_cast<int>(text.size()), reinterpret_cast<wchar_t*>(out.data()),
                                       static_cast<int>(out.size()), nullptr, nullptr, 0);
    return length == static_cast<int>(text.size()) ? out : text;
}

int compareInLocale(const std::u16string& a, const std::u16string& b, DWORD flags) {
    if (a.size() > INT_MAX || b.size() > INT_MAX)
        return WideCompareCodePoints(a, b) < 0 ? -1 : 1;
    const int result = ::CompareStringEx(LOCALE_NAME_USER_DEFAULT, flags, reinterpret_cast<const wchar_t*>(a.data()),
                                         static_cast<int>(a.size()), reinterpret_cast<const wchar_t*>(b.data()),
                                         static_cast<int>(b.size()), nullptr, nullptr, 0);
    if (result == 0) {
        // Only invalid flags fail; ordinal order is the answer then.
        const int ordinal = WideCompareCodePoints(a, b);
        return ordinal < 0 ? -1 : (ordinal > 0 ? 1 : 0);
    }
    return result - CSTR_EQUAL; // CSTR_LESS_THAN 1, CSTR_EQUAL 2, CSTR_GREATER_THAN 3
}

} // namespace

std::u16string WideToUpper(const std::u16string& text) {
    return mapCase(text, LCMAP_UPPERCASE);
}

std::u16string WideToLower(const std::u16string& text) {
    return mapCase(text, LCMAP_LOWERCASE);
}

int WideCompareStrLocale(const std::u16string& a, const std::u16string& b) {
    return compareInLocale(a, b, 0);
}

int WideCompareTextLocale(const std::u16string& a, const std::u16string& b) {
    return compareInLocale(a, b, NORM_IGNORECASE);
}

} // namespace kelvamor
