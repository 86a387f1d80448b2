/*
 * Brings the program-wide settings up in order and takes them down again. It records the
 * locations, opens the settings file, reads and checks the user scale, loads the languages and
 * selects the saved one. The settings file object lives in a file-scope pointer until ShutDown
 * writes the scale and language back and releases it.
 */
#include "app/StartUp.h"

#include "app/ProgramFiles.h"
#include "app/base/AppSettings.h"
#include "app/base/ConfigFileInstance.h"
#include "localization/GlobalLanguageManager.h"
#include "localization/LanguageManager.h"
#include "support/ConfigFile.h"
#include "support/DesktopServices.h"
#include "support/WideFiles.h"
#include "support/WidePaths.h"

#include <memory>

namespace kelvamor {

namespace {

// This owns the settings file; the pointer is also installed program-wide through SetConfigFile.
std::unique_ptr<TConfigFile> configFile;

// The scale the font-size menu offers runs from 100 % to 180 %; anything between half and four
// times is still a usable window.
constexpr std::int64_t SmallestScalePercent = 50;
constexpr std::int64_t LargestScalePercent = 400;

} // namespace

// Example: 150/100 is 150 % and is kept; 1/3 is 33 % and 9/2 is 450 %, and both fall back to
// 100/100. The 64-bit product cannot overflow, and the division truncates.
TUserScale SanitizedScale(std::int32_t m, std::int32_t d) {
    if (m <= 0 || d <= 0)
        return {};
    const std::int64_t percent = static_cast<std::int64_t>(m) * 100 / d;
    if (percent < SmallestScalePercent || percent > LargestScalePercent)
        return {};
    return {m, d};
}

bool StartUp() {
    return StartUpAt(ExecutableLocations());
}

bool StartUpAt(const TProgramLocations& locations) {
    SetProgramLocations(locations);
    configFile = std::make_unique<TConfigFile>(locations.SettingsFile);
    SetConfigFile(configFile.get());
    // The scale reaches AppSettings before the language manager, which is given that settings
    // object.
    const TUserScale scale =
        SanitizedScale(configFile->ReadInteger("ScaleM", 100), configFile->ReadInteger("ScaleD", 100));
    AppSettings().ScaleM = scale.M;
    AppSettings().ScaleD = scale.D;
    CreateLanguageManager(locations.LanguagesFolder, u"*.txt", &AppSettings());
    if (LanguageManager()->LanguageCount() == 0) {
        // The trailing separator is dropped first so that the last folder name can be extracted.
        const std::u16string folderName = WideExtractFileName(ExcludeTrailingBackslash(locations.LanguagesFolder));
        // WideMessageBox, through the platform's message box that the settings object installs.
        SystemMessageBox(nullptr, u"Languages list is empty. Check folder \"" + folderName + PathDelimiter + u"\"",
                         u"Kelvamor Error", MB_ICONERROR);
        return false;
    }
    LanguageManager()->SelectLanguage(configFile->ReadInteger("Language", -1));
    return true;
}

void ShutDown() {
    // When StartUp never opened the settings, nothing is written. The languages are freed and the
    // locations cleared either way.
    if (configFile) {
        configFile->WriteInteger("ScaleM", AppSettings().ScaleM);
        configFile->WriteInteger("ScaleD", AppSettings().ScaleD);
        if (LanguageManager())
            configFile->WriteInteger("Language", LanguageManager()->CurrentIndex());
        // The file is uninstalled before it is destroyed, so no one is left holding a freed
        // pointer.
        SetConfigFile(nullptr);
        configFile.reset();
    }
    FreeLanguageManager();
    SetProgramLocations({});
}

} // namespace kelvamor
