/*
 * Gives a test a program folder of its own in a temporary directory, with a "Languages" subfolder
 * that is either empty or filled with the shipped language files. Each settings accessor opens the
 * settings file anew through TConfigFile, so a read sees the file as it stands at that moment.
 * PresetSettings does the same with a writable object that it hands to the caller's callback.
 * Paths pass through FromFilesystemPath to the program's u16string form.
 */
#include "ProgramFolder.h"

#include "support/ConfigFile.h"
#include "support/NativePath.h"

namespace kelvamor::test {

namespace fs = std::filesystem;

ProgramFolder::ProgramFolder(bool withLanguages) {
    // The folder is made before the early return, so an empty "Languages" exists even without
    // languages.
    fs::create_directory(dir_ / "Languages");
    if (!withLanguages)
        return;
    const fs::path shipped = fs::path(KELVAMOR_SOURCE_DIR) / "resources" / "Languages";
    // Copies from the source tree's resources, taking regular files only; subfolders are skipped.
    for (const fs::directory_entry& entry : fs::directory_iterator(shipped))
        if (entry.is_regular_file())
            fs::copy_file(entry.path(), dir_ / "Languages" / entry.path().filename());
}

std::u16string ProgramFolder::Folder() const {
    return FromFilesystemPath(dir_.path()) + u"/";
}

void ProgramFolder::PresetSettings(const std::function<void(TConfigFile&)>& write) const {
    TConfigFile settings(FromFilesystemPath(SettingsFile()));
    write(settings);
}

std::int32_t ProgramFolder::ReadInteger(const char* key, std::int32_t missing) const {
    TConfigFile settings(FromFilesystemPath(SettingsFile()));
    return settings.ReadInteger(key, missing);
}

std::u16string ProgramFolder::ReadString(const char* key, const std::u16string& missing) const {
    TConfigFile settings(FromFilesystemPath(SettingsFile()));
    return settings.ReadString(key, missing);
}

bool ProgramFolder::ReadBool(const char* key, bool missing) const {
    TConfigFile settings(FromFilesystemPath(SettingsFile()));
    return settings.ReadBool(key, missing);
}

bool ProgramFolder::HasKey(const char* key) const {
    TConfigFile settings(FromFilesystemPath(SettingsFile()));
    // Unlike the Read methods, which return the given default, this tells an absent key from one
    // stored with the default's value.
    return settings.Params().Find(key) != nullptr;
}

} // namespace kelvamor::test
