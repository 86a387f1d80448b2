#pragma once

#include <string>

namespace kelvamor {

// The folder that holds the language files, ending in a separator: "Languages/" in the program's
// data folder, that is beside the running executable when it has one there (build folder, portable
// copy) and otherwise <prefix>/share/kelvamor/Languages/ of an installed program
// (ProgramDataFolder, support/ProgramPaths.h). Every program finds its languages here and nowhere
// else.
std::u16string LanguagesFolder();

} // namespace kelvamor
