#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvamor {

// Code page numbers with a meaning of their own.
inline constexpr unsigned CP_ACP = 0; // the system's 8-bit code page: the locale's character set
inline constexpr unsigned CP_UTF8 = 65001;

// Removes leading and trailing U+0020 blanks only (tabs and other white space stay).
std::u16string WideTrim(const std::u16string& text);

// Case-mapped copies (full Unicode simple mapping; the length never changes).
std::u16string WideToUpper(const std::u16string& text);
std::u16string WideToLower(const std::u16string& text);

// Ordinal comparison in code-point order (surrogate pairs after every other unit); the
// difference of the first differing adjusted units, 0 for equal texts.
int WideCompareCodePoints(std::u16string_view a, std::u16string_view b);
// Both texts lower-cased, then compared by code points.
int WideCompareText(const std::u16string& a, const std::u16string& b);

// Comparison in the user's locale, case-sensitive or not; -1, 0 or 1.
int WideCompareStrLocale(const std::u16string& a, const std::u16string& b);
int WideCompareTextLocale(const std::u16string& a, const std::u16string& b);
bool WideSameStr(const std::u16string& a, const std::u16string& b);
bool WideSameText(const std::u16string& a, const std::u16string& b);

// Conversion to and from an 8-bit code page: 1250..1258, 874, 932, 936, 949, 950, 1361,
// CP_UTF8, CP_ACP and a few ISO/OEM pages. A character the page cannot hold becomes "?", bytes the
// page cannot decode become U+FFFD; `lossy` (when given) tells whether that happened. An unknown
// code page gives empty text and sets `lossy`.
std::string WideToCodePage(std::u16string_view text, unsigned codePage, bool* lossy = nullptr);
std::u16string CodePageToWide(std::string_view bytes, unsigned codePage, bool* lossy = nullptr);
// Whether this system can convert the code page.
bool IsCodePageSupported(unsigned codePage);

// UTF-8 of each UTF-16 unit on its own (a surrogate pair becomes two three-byte sequences).
std::string WideToUtf8(std::u16string_view text);
// Lenient UTF-8 decoding: continuation bytes are not checked, 5- and 6-byte forms are decoded,
// values above 0x7FFFFFFF become U+FFFD; a sequence cut off by the end of the input becomes one
// U+FFFD. Never reads past the end; never more units than bytes.
std::u16string Utf8ToWide(std::string_view bytes);

std::u16string IntToWide(std::int32_t value);
std::u16string Int64ToWide(std::int64_t value);
// Digits in groups of three from the right with the separator between groups: 1,200,000 and -1,234
// with ",". The user's language picks the separator (localization/NumberGrouping.h).
std::u16string IntToWideGrouped(std::int32_t value, std::u16string_view separator);
std::u16string Int64ToWideGrouped(std::int64_t value, std::u16string_view separator);

} // namespace kelvamor
