#include "app/ProgramFiles.h"

namespace kelvamor {

namespace {
std::u16string applicationFolder;
}

const std::u16string& ApplicationFolder() { return applicationFolder; }

void SetApplicationFolder(const std::u16string& folder) { applicationFolder = folder; }

std::u16string ProgramFilePath(const std::u16string& relativeName) { return applicationFolder + relativeName; }

std::u16string SettingsFilePath() { return ProgramFilePath(SettingsFileName); }

std::u16string LanguagesFolder() { return ProgramFilePath(LanguagesFolderName); }

} // namespace kelvamor
