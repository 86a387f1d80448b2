#pragma once

#include <string>

namespace kelvamor {

class TWideStringList;

// Loads one of the current language's UTF-16 text files (help, history, thanks), named relative to
// the program's folder, into lines. False, and lines untouched, when the language names no file or
// the file does not exist.
bool LoadLanguageTextFile(const std::u16string& programFolder, const std::u16string& relativeName,
                          TWideStringList& lines);

} // namespace kelvamor
