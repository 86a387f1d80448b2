#pragma once

#include <string>

namespace kelvamor {

class TWideStringList;

// Loads one of a language's UTF-16 text files (help, history, thanks), named relative to
// baseFolder, into lines. False, and lines untouched, when no file is named or the file does not
// exist.
bool LoadLanguageTextFile(const std::u16string& baseFolder, const std::u16string& relativeName, TWideStringList& lines);

// The folder the current language's text files are named relative to: the one that holds the
// language folder (the program's folder when the languages lie beside the executable, the data
// folder of an installed program). Empty while no language is selected.
std::u16string LanguageBaseFolder();

// The current language's help, history or thanks file into lines, as above.
bool LoadCurrentLanguageTextFile(const std::u16string& relativeName, TWideStringList& lines);

} // namespace kelvamor
