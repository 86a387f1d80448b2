#include "support/ProgramPaths.h"

#include "support/NativePath.h"
#include "support/WideFiles.h"
#include "support/WidePaths.h"
#include "support/windows/ExtendedPath.h"

#include <filesystem>
#include <system_error>

#include "support/windows/Win32.h"

namespace kelvamor {

// On Windows the program is a folder of its own (the portable archive, or an installed copy under
// Program Files): its data lies beside the executable, and its settings too when it may write
// there; otherwise they go to the user's roaming application data (%APPDATA%\Kelvamor\).

namespace {

std::u16string environmentValue(const wchar_t* name) {
    std::wstring value(256, L'\0');
    for (int attempt = 0; attempt < 4; ++attempt) {
        const DWORD length = ::GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
        if (length == 0)
            return {};
        if (length < value.size()) {
            value.resize(length);
            return FromWindowsText(value);
        }
        value.resize(length);
    }
    return {};
}

// Whether a new file can be made in the folder: a probe file, hidden and gone when closed. Access
// rights alone do not tell (a folder's ACL, a read-only medium, a share's own rights).
bool folderWritable(const std::u16string& folder) {
    const std::wstring probe = ExtendedLengthPath(IncludeTrailingBackslash(folder) + u".kelvamor-probe-" +
                                                  FromNativePath(std::to_string(::GetCurrentProcessId())) + u".tmp");
    if (probe.empty())
        return false;
    const HANDLE file =
        ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(file);
    return true;
}

std::u16string executableFolder() {
    return WideExtractFilePath(ApplicationFileName());
}

} // namespace

std::u16string ProgramDataFolder(const std::u16string& executableFolder) {
    if (executableFolder.empty())
        return {}; // the executable's own path is unknown: relative to the current folder, as it was
    return IncludeTrailingBackslash(executableFolder);
}

std::u16string ProgramDataFolder() {
    return ProgramDataFolder(executableFolder());
}

std::u16string ChooseSettingsFile(const TSettingsFileFacts& facts) {
    const std::u16string beside =
        IncludeTrailingBackslash(facts.ExecutableFolder) + std::u16string(SettingsFileBaseName);
    if (facts.FileBesideExecutable)
        return beside;
    // Program Files is not writable for a user: an installed copy keeps its settings in ConfigHome.
    const bool ownFolder = facts.LanguagesBesideExecutable && facts.ExecutableFolderWritable;
    if (ownFolder || facts.ConfigHome.empty())
        return beside;
    return IncludeTrailingBackslash(facts.ConfigHome) + u"Kelvamor\\" + std::u16string(SettingsFileBaseName);
}

TSettingsFileFacts GatherSettingsFileFacts(const std::u16string& executableFolder) {
    TSettingsFileFacts facts;
    facts.ExecutableFolder = IncludeTrailingBackslash(executableFolder);
    facts.FileBesideExecutable = WideFileExists(facts.ExecutableFolder + std::u16string(SettingsFileBaseName));
    facts.LanguagesBesideExecutable = WideDirectoryExists(facts.ExecutableFolder + std::u16string(LanguageFolderName));
    facts.ExecutableFolderWritable = folderWritable(facts.ExecutableFolder);
    facts.ConfigHome = environmentValue(L"APPDATA");
    return facts;
}

std::u16string SettingsFileName() {
    const TSettingsFileFacts facts = GatherSettingsFileFacts(executableFolder());
    const std::u16string file = ChooseSettingsFile(facts);
    const std::u16string folder = WideExtractFilePath(file);
    if (folder != facts.ExecutableFolder) {
        std::error_code ignored; // saving then fails quietly, as for any folder that cannot be written
        std::filesystem::create_directories(std::filesystem::path(ExtendedLengthPath(folder)), ignored);
    }
    return file;
}

} // namespace kelvamor
