#pragma once

#include <string>
#include <string_view>

namespace kelvamor {

// Text from outside (a file name, a reason naming one) made safe for a terminal and for one field
// of a line: tab, line feed and carriage return become "\t", "\n" and "\r", and every other control
// character (below 0x20, and 0x7F) "\xHH". Other bytes, those of UTF-8 characters and of names that
// are not UTF-8 alike, stay as they are, so the escaped text can be read back to the exact name.

// For the report, read by programs: every backslash becomes "\\".
std::string EscapeControlCharacters(std::string_view text);

// For messages, read by people: a backslash becomes "\\" only where it would read as an escape
// (before another backslash, a control character, or the letter of an escape: "t", "n", "r", "x");
// other backslashes, such as most of a Windows path's separators, stay as they are. Read back by
// the same rule as the report's form, whose every backslash is doubled: "\\", "\t", "\n", "\r" and
// "\xHH" are escapes, any other backslash is itself.
std::string EscapeForMessage(std::string_view text);

} // namespace kelvamor
