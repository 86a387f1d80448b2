#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvamor {

// The entries of a list of paths, each ended by the separator (a line break, or NUL for lists
// from find -print0); the last one may lack it. Empty entries are skipped; everything else,
// blanks and line breaks inside NUL-separated names included, is kept byte for byte.
std::vector<std::string> SplitFileList(std::string_view bytes, char separator);

// Reads and splits the list in the file (standard input for "-"). A list of lines is taken as the
// system's tools write text (on Windows "\r\n" line ends, perhaps a byte order mark). False when it
// cannot be read.
bool ReadFileList(const std::string& file, char separator, std::vector<std::string>& entries);

} // namespace kelvamor
