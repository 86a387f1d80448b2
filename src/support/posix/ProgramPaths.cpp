/*
 * Decides where the program's data and its settings file live on POSIX. ProgramDataFolder takes
 * the executable's folder when it holds the language folder, and otherwise a path relative to it
 * from KELVAMOR_INSTALLED_DATA_FROM_BIN. SettingsFileName gathers facts about the executable's
 * folder and the user's config home, lets ChooseSettingsFile pick from those facts alone, and
 * creates the chosen folder unless it is the executable's own.
 */
#include "support/ProgramPaths.h"

#include "support/NativePath.h"
#include "support/WideFiles.h"
#include "support/WidePaths.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef KELVAMOR_INSTALLED_DATA_FROM_BIN
#define KELVAMOR_INSTALLED_DATA_FROM_BIN "../share/kelvamor"
#endif

namespace kelvamor {

namespace {

// Example: /opt/k/bin/ followed by ../share/kelvamor normalizes to /opt/k/share/kelvamor before
// IncludeTrailingBackslash.
std::u16string folderOf(const std::u16string& path) {
    return IncludeTrailingBackslash(FromFilesystemPath(ToFilesystemPath(path).lexically_normal()));
}

// The system's own program folders: a settings file never goes there, even for the super-user.
bool isSystemFolder(const std::u16string& folder) {
    for (const std::u16string_view prefix : {u"/usr/", u"/bin/", u"/sbin/"})
        if (folder.starts_with(prefix))
            return true;
    return false;
}

std::string homeFolder() {
    // HOME is used when it is absolute; otherwise the home comes from the real user's password
    // entry, and an empty result means no home was found.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return home;
    // An entry larger than this fixed buffer makes getpwuid_r fail, and the home then counts as
    // unknown.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

std::u16string configHome() {
    // Relative values are invalid and ignored, as the base-directory rules say.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/')
        return IncludeTrailingBackslash(FromNativePath(xdg));
    const std::string home = homeFolder();
    // Without a home, the config home is empty, and ChooseSettingsFile then keeps the settings
    // file beside the executable.
    if (home.empty())
        return {};
    return IncludeTrailingBackslash(FromNativePath(home)) + u".config/";
}

// Creates every missing folder of path, each private to the user.
void createFolders(const std::u16string& path) {
    std::filesystem::path partial;
    for (const auto& part : ToFilesystemPath(path)) {
        partial /= part;
        if (part.empty() || part == partial.root_path())
            continue;
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            return; // saving then fails quietly, as for any folder that cannot be written
    }
}

std::u16string executableFolder() {
    return WideExtractFilePath(ApplicationFileName());
}

} // namespace

std::u16string ProgramDataFolder(const std::u16string& executableFolder) {
    if (executableFolder.empty())
        return {}; // the executable's own path is unknown: relative to the current folder, as it was
    const std::u16string folder = IncludeTrailingBackslash(executableFolder);
    // Without a language folder beside it, /opt/k/bin/ gives /opt/k/share/kelvamor/ as the data
    // folder.
    if (WideDirectoryExists(folder + std::u16string(LanguageFolderName)))
        return folder;
    return folderOf(folder + FromNativePath(KELVAMOR_INSTALLED_DATA_FROM_BIN));
}

std::u16string ProgramDataFolder() {
    return ProgramDataFolder(executableFolder());
}

std::u16string ChooseSettingsFile(const TSettingsFileFacts& facts) {
    const std::u16string beside =
        IncludeTrailingBackslash(facts.ExecutableFolder) + std::u16string(SettingsFileBaseName);
    // An existing file beside the executable always wins; otherwise the file goes there only when
    // that folder has the languages, is writable and lies outside /usr/, /bin/ and /sbin/, or when
    // no config home is known; in every other case it goes to kelvamor/ under the config home.
    if (facts.FileBesideExecutable)
        return beside;
    const bool ownFolder = facts.LanguagesBesideExecutable && facts.ExecutableFolderWritable &&
                           !isSystemFolder(IncludeTrailingBackslash(facts.ExecutableFolder));
    if (ownFolder || facts.ConfigHome.empty())
        return beside;
    return IncludeTrailingBackslash(facts.ConfigHome) + u"kelvamor/" + std::u16string(SettingsFileBaseName);
}

TSettingsFileFacts GatherSettingsFileFacts(const std::u16string& executableFolder) {
    TSettingsFileFacts facts;
    facts.ExecutableFolder = IncludeTrailingBackslash(executableFolder);
    facts.FileBesideExecutable = WideFileExists(facts.ExecutableFolder + std::u16string(SettingsFileBaseName));
    facts.LanguagesBesideExecutable = WideDirectoryExists(facts.ExecutableFolder + std::u16string(LanguageFolderName));
    // access checks with the real user's ids, not the effective ones.
    facts.ExecutableFolderWritable = ::access(ToNativePath(facts.ExecutableFolder).c_str(), W_OK) == 0;
    facts.ConfigHome = configHome();
    return facts;
}

std::u16string SettingsFileName() {
    const TSettingsFileFacts facts = GatherSettingsFileFacts(executableFolder());
    const std::u16string file = ChooseSettingsFile(facts);
    const std::u16string folder = WideExtractFilePath(file);
    // The executable's folder is never created here; any other chosen folder, such as one under
    // ~/.config, is made along with its missing parents.
    if (folder != facts.ExecutableFolder)
        createFolders(folder);
    return file;
}

} // namespace kelvamor
