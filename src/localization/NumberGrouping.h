#pragma once

#include <cstdint>
#include <string>

namespace kelvamor {

// The current language's way of writing counts, one for the window and the command line alike.

// The separator between digit groups that the current language file names (SDigitGroupSeparator):
// "," in English, "." in German, a no-break space in French and Russian. A comma while no language
// is loaded or the file names none.
std::u16string DigitGroupSeparator();
// A count in groups of three digits with that separator: 2,307,586 in English.
std::u16string GroupedNumber(std::int64_t value);

} // namespace kelvamor
