#include "localization/LanguagesFolder.h"

#include "support/ProgramPaths.h"

namespace kelvamor {

std::u16string LanguagesFolder() {
    return ProgramDataFolder() + std::u16string(LanguageFolderName) + u"/";
}

} // namespace kelvamor
