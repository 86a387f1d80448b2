#pragma once

#include <cstdint>
#include <string>

namespace kelvamor {

// The locale name (such as "de_DE") for a Windows language identifier (0x0407) or locale
// identifier; the primary language alone (low 10 bits) when the exact identifier is unknown;
// empty when the language is unknown.
std::string LocaleNameForLanguageId(std::uint32_t languageId);

// The short date of a FILETIME (100 ns ticks since 1601-01-01 UTC) in the language's usual
// form. A time in universal time (`isLocal` false) is first converted to local time; a local
// time is taken as it is. Unknown languages use the system's locale. False (and empty text)
// when the time cannot be shown.
bool FileTimeToDateText(std::uint32_t languageId, std::uint64_t fileTime, bool isLocal, std::u16string& text);

// The FILETIME of a calendar day and time of day (no time-zone conversion), 0 for an invalid date.
std::uint64_t FileTimeFromDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

} // namespace kelvamor
