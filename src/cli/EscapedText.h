#pragma once

#include <string>
#include <string_view>

namespace kelvamor {

// Text from outside (a file name, a reason naming one) made safe for a terminal and for one field
// of a line: a backslash becomes "\\", tab, line feed and carriage return "\t", "\n" and "\r", and
// every other control character (below 0x20, and 0x7F) "\xHH". Other bytes, those of UTF-8
// characters and of names that are not UTF-8 alike, stay as they are, so the escaped text can be
// read back to the exact name.
std::string EscapeControlCharacters(std::string_view text);

} // namespace kelvamor
