#pragma once

#include "testsupport/TempDir.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace kelvamor {
class TConfigFile;
}

namespace kelvamor::test {

// A program folder of its own for a test: the shipped language files (with their flags) in
// "Languages/", and a settings file that the test may fill before start-up.
class ProgramFolder {
public:
    // withLanguages false: an empty "Languages/" folder.
    explicit ProgramFolder(bool withLanguages = true);

    std::u16string Folder() const; // with a trailing separator
    std::filesystem::path SettingsFile() const { return dir_ / "Kelvamor.cfg"; }
    // Writes settings before start-up (the settings object of a first start is created and
    // saved around the callback).
    void PresetSettings(const std::function<void(TConfigFile&)>& write) const;
    // Reads the settings file as the program left it.
    std::int32_t ReadInteger(const char* key, std::int32_t missing) const;
    std::u16string ReadString(const char* key, const std::u16string& missing) const;
    bool ReadBool(const char* key, bool missing) const;
    bool HasKey(const char* key) const;

private:
    TempDir dir_;
};

} // namespace kelvamor::test
