#include "app/ProgramFiles.h"

#include "localization/LanguagesFolder.h"
#include "support/WideFiles.h"
#include "support/WidePaths.h"

namespace kelvamor {

namespace {
constexpr char16_t SettingsFileName[] = u"Kelvamor.cfg";
TProgramLocations current;
} // namespace

TProgramLocations ExecutableLocations() {
    const std::u16string folder = WideExtractFilePath(ApplicationFileName());
    return {folder, folder + SettingsFileName, LanguagesFolder()};
}

TProgramLocations LocationsIn(const std::u16string& folder) {
    return {folder, folder + SettingsFileName, folder + u"Languages/"};
}

const TProgramLocations& ProgramLocations() {
    return current;
}

void SetProgramLocations(const TProgramLocations& locations) {
    current = locations;
}

} // namespace kelvamor
