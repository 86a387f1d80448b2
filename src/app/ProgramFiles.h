#pragma once

#include <string>

namespace kelvamor {

// The folder of the running executable with a trailing separator; set once at start-up
// (SetApplicationFolder), empty before and after.
const std::u16string& ApplicationFolder();
void SetApplicationFolder(const std::u16string& folder);

// Where the program finds a file or folder of its own by its name relative to the program
// ("Kelvamor.cfg", "Languages/"): the one place that decides, so that other locations (an
// installed layout) are added here and nowhere else. Today: beside the executable.
std::u16string ProgramFilePath(const std::u16string& relativeName);

// The settings file and the language folder (with a trailing separator).
inline constexpr char16_t SettingsFileName[] = u"Kelvamor.cfg";
inline constexpr char16_t LanguagesFolderName[] = u"Languages/";
std::u16string SettingsFilePath();
std::u16string LanguagesFolder();

} // namespace kelvamor
