#pragma once

#include <string>

namespace kelvamor {

// Where the window program keeps its files: its own folder, the settings file and the language
// folder (folders with a trailing separator). Decided here and nowhere else, so that other
// locations (an installed layout) are added in one place.
struct TProgramLocations {
    std::u16string ApplicationFolder;
    std::u16string SettingsFile;
    std::u16string LanguagesFolder;
};

// The locations of the running program: its data folder, its settings file and the language
// folder every program of the project uses ("Languages/" and "Kelvamor.cfg" beside the executable
// when it runs from a folder of its own; the share folder and the user's configuration folder
// when it is installed).
TProgramLocations ExecutableLocations();
// The same layout under another program folder (for tests): folder + "Kelvamor.cfg" and
// folder + "Languages/".
TProgramLocations LocationsIn(const std::u16string& folder);

// The locations start-up chose; empty before start-up and after shut-down.
const TProgramLocations& ProgramLocations();
void SetProgramLocations(const TProgramLocations& locations);

// The program's folder with a trailing separator (its data folder when installed), where the
// language files' help, history and thanks texts are looked up.
inline const std::u16string& ApplicationFolder() {
    return ProgramLocations().ApplicationFolder;
}

} // namespace kelvamor
