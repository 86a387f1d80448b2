#pragma once

#include <string>

namespace kelvamor {

// Reads everything a file holds, or everything that arrives on the program's standard input for
// "-", into bytes (appended). Any kind of file that can be read to its end serves (a pipe or a
// FIFO as well as a regular file); its name is the system's own (as the user gave it). False when
// it cannot be opened or a read fails.
bool ReadAllInput(const std::string& file, std::string& bytes);

// Lines of text as the user's tools on this system write them, made plain for splitting at "\n":
// on Windows a UTF-8 byte order mark at the start goes and every "\r\n" becomes "\n" (no file
// name there holds a carriage return); on POSIX every byte stays, as a name may hold any of them.
void PlainTextLines(std::string& bytes);

} // namespace kelvamor
