/*
 * Builds the languages folder path from the data folder and LanguageFolderName, ending it with
 * PathDelimiter.
 */
#include "localization/LanguagesFolder.h"

#include "support/ProgramPaths.h"
#include "support/WidePaths.h"

namespace kelvamor {

std::u16string LanguagesFolder() {
    return ProgramDataFolder() + std::u16string(LanguageFolderName) + PathDelimiter;
}

} // namespace kelvamor
