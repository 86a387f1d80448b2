#include "app/ProgramFiles.h"

#include "localization/LanguagesFolder.h"
#include "support/ProgramPaths.h"
#include "support/WidePaths.h"

namespace kelvamor {

namespace {
TProgramLocations current;
} // namespace

TProgramLocations ExecutableLocations() {
    // A folder of its own (the build folder, a portable copy) or the installed layout: the
    // platform layer decides for every program alike.
    return {ProgramDataFolder(), SettingsFileName(), LanguagesFolder()};
}

TProgramLocations LocationsIn(const std::u16string& folder) {
    return {folder, folder + std::u16string(SettingsFileBaseName),
            folder + std::u16string(LanguageFolderName) + PathDelimiter};
}

const TProgramLocations& ProgramLocations() {
    return current;
}

void SetProgramLocations(const TProgramLocations& locations) {
    current = locations;
}

} // namespace kelvamor
