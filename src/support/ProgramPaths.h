#pragma once

#include <string>
#include <string_view>

namespace kelvamor {

// Where the programs find their data and keep their settings. Two layouts:
// - a folder of their own (the build folder, a portable copy): "Languages/" and "Kelvamor.cfg"
//   beside the executable;
// - installed (<prefix>/bin/kelvamor with <prefix>/share/kelvamor/Languages/): data in the share
//   folder, settings in the user's configuration folder ($XDG_CONFIG_HOME/kelvamor/).
// A settings file beside the executable always wins, so a portable copy stays portable.
// On Windows the program is always a folder of its own: its data lies beside the executable, and its
// settings too unless that folder cannot be written (Program Files), in which case ConfigHome is
// %APPDATA% and the file %APPDATA%\Kelvamor\Kelvamor.cfg.

inline constexpr std::u16string_view SettingsFileBaseName = u"Kelvamor.cfg";
// The language folder's name inside the data folder (the language files name their help, history
// and thanks texts relative to the data folder: "Languages\Help\English.txt").
inline constexpr std::u16string_view LanguageFolderName = u"Languages";

// The data folder (trailing separator) of an executable in executableFolder: that folder itself
// when it has a "Languages" folder, otherwise the installed share folder of the same prefix
// (<prefix>/bin/ -> <prefix>/share/kelvamor/), whether or not it exists. Empty for an empty
// folder (the running executable's path could not be read).
std::u16string ProgramDataFolder(const std::u16string& executableFolder);
// The data folder of the running program: the base of the language files' help, history and
// thanks names. Its language folder is LanguagesFolder() (localization/LanguagesFolder.h).
std::u16string ProgramDataFolder();

// What the place of the settings file depends on.
struct TSettingsFileFacts {
    std::u16string ExecutableFolder;        // with a trailing separator
    bool FileBesideExecutable = false;      // "Kelvamor.cfg" exists there
    bool LanguagesBesideExecutable = false; // the program runs from a folder of its own
    bool ExecutableFolderWritable = false;
    // $XDG_CONFIG_HOME when it is an absolute path, otherwise $HOME/.config (the password
    // database's home when HOME is unset); empty when there is no home at all.
    std::u16string ConfigHome;
};

// The settings file for those facts: the file beside the executable when it exists; beside the
// executable too when the program runs from a writable folder of its own outside the system's
// program folders (/usr, /bin, /sbin); otherwise ConfigHome/kelvamor/Kelvamor.cfg (beside the
// executable again when there is no ConfigHome).
std::u16string ChooseSettingsFile(const TSettingsFileFacts& facts);
// The facts for an executable in executableFolder, from the file system and the environment.
TSettingsFileFacts GatherSettingsFileFacts(const std::u16string& executableFolder);
// The running program's settings file. When it lies in the user's configuration folder, that
// folder is created (mode 0700) if it is missing, so that the file can be written at the end.
std::u16string SettingsFileName();

} // namespace kelvamor
