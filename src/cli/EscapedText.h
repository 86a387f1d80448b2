#pragma once

#include <string>
#include <string_view>

namespace kelvamor {

// Text from outside (a file name, a reason naming one) made safe for a terminal and for one field
// of a line: tab, line feed and carriage return become "\t", "\n" and "\r", every other control
// character (below 0x20, and 0x7F) "\xHH", and a backslash that one of these or another backslash
// follows, or the letter of one ("\t", "\n", "\r", "\x"), becomes "\\"; other backslashes, such
// as most of a Windows path's separators, stay as they are. Other bytes, those of UTF-8
// characters and of names that are not UTF-8 alike, stay as they are, so the escaped text can be
// read back to the exact name.
std::string EscapeControlCharacters(std::string_view text);

} // namespace kelvamor
