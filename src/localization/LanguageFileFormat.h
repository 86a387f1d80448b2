#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "localization/Charsets.h"

namespace kelvamor {

// The byte format of a language file: a header of KEY=value lines, a "[STRINGS]" line, then one
// Key="value" entry per line. Pure functions over bytes, so that the rules can be tested and
// fuzzed without files.

// Only this many bytes at the start of a file are examined for the header.
inline constexpr std::size_t LanguageHeaderSize = 512;
// LOCALE when the header has none or an invalid one: English.
inline constexpr std::int32_t DefaultLanguageLocale = 9;

// The header as the file spells it; texts are still 8-bit.
struct TLanguageHeaderFields {
    std::string Name;
    std::uint8_t Charset = DEFAULT_CHARSET;
    bool Utf8 = false;
    std::string Flag;
    std::string HelpFile;
    std::string HistoryFile;
    std::string ThanksFile;
    std::int32_t Locale = DefaultLanguageLocale;

    bool operator==(const TLanguageHeaderFields&) const = default;
};

// The entries of the strings section in file order; Keys[i] belongs to Values[i].
struct TLanguageEntries {
    std::vector<std::string> Keys;
    std::vector<std::string> Values;
};

// Takes one line off the front of `remaining`: the bytes up to the first CR, LF or NUL. A line
// end of CR, LF, CR LF or LF CR is consumed with it; a NUL is not, so that the caller sees it.
std::string_view ReadLine(std::string_view& remaining);
// True when nothing is left to parse: no bytes, or a NUL, which ends the file for the parser.
bool AtEndOfText(std::string_view remaining);
// The line that ends the header: "[STRINGS]" after trimming blanks, in any ASCII case.
bool IsStringsSectionLine(std::string_view line);

// The header of a file from its first bytes (only the first LanguageHeaderSize count).
TLanguageHeaderFields ParseLanguageHeader(std::string_view fileBytes);
// The LOCALE rule: hexadecimal digits without prefix, at most 32 bits; 9 when not a number.
std::int32_t ParseLocaleNumber(std::string_view text);

// The entries after the "[STRINGS]" line; none when the file has no such line.
TLanguageEntries ParseLanguageStrings(std::string_view fileBytes);
// One line of the strings section split into key and value.
void ParseLanguageEntry(std::string_view line, std::string& key, std::string& value);

} // namespace kelvamor
