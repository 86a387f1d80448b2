#include "support/ConfigFile.h"

#include "support/ConfigFormat.h"
#include "support/DesktopServices.h"
#include "support/WholeFile.h"
#include "support/WideFiles.h"
#include "support/WidePaths.h"

#include <memory>
#include <span>

namespace kelvamor {

TConfigFile::TConfigFile(std::u16string fileName) : FileNameValue(std::move(fileName)) {
    try {
        Load();
    } catch (...) {
        // Reading settings never fails: whatever went wrong, the program starts with defaults.
        ParamsValue.Clear();
        ModifiedValue = false;
    }
}

TConfigFile::~TConfigFile() {
    try {
        Save();
    } catch (...) {
        // Shut-down goes on; the previous file is still intact (see WriteWholeFileAtomically).
    }
}

TConfigFile::TLookup TConfigFile::Lookup(TConfigKind kind, std::string_view key) {
    TConfigParam* entry = ParamsValue.Find(NormalizeConfigKey(key));
    if (entry == nullptr || entry->Kind == kind)
        return {entry, false};
    entry->ChangeKind(kind);
    ModifiedValue = true;
    return {entry, true};
}

TConfigParam* TConfigFile::Find(TConfigKind kind, std::string_view key) {
    const TLookup found = Lookup(kind, key);
    return found.Converted ? nullptr : found.Entry;
}

TConfigParam& TConfigFile::FindOrAdd(TConfigKind kind, std::string_view key) {
    if (TConfigParam* entry = Find(kind, key))
        return *entry;
    // A converted entry is replaced too, so the entry takes the program's spelling of the key.
    auto added = std::make_unique<TConfigParam>();
    added->Name = NormalizeConfigKey(key);
    added->Kind = kind;
    ModifiedValue = true;
    return ParamsValue.Put(std::move(added));
}

bool TConfigFile::ReadBool(std::string_view key, bool defaultValue) {
    const TLookup found = Lookup(TConfigKind::Bool, key);
    if (found.Entry == nullptr)
        return defaultValue;
    // An entry just converted from another kind keeps the value this read answered, so that the
    // next run reads the same value as this one.
    if (found.Converted)
        found.Entry->BoolValue = defaultValue ? 1 : 0;
    return found.Entry->BoolValue != 0;
}

std::int32_t TConfigFile::ReadInteger(std::string_view key, std::int32_t defaultValue) {
    const TLookup found = Lookup(TConfigKind::Integer, key);
    if (found.Entry == nullptr)
        return defaultValue;
    if (found.Converted)
        found.Entry->IntValue = defaultValue;
    return found.Entry->IntValue;
}

std::u16string TConfigFile::ReadString(std::string_view key, const std::u16string& defaultValue) {
    const TLookup found = Lookup(TConfigKind::Wide, key);
    if (found.Entry == nullptr)
        return defaultValue;
    if (found.Converted)
        found.Entry->WideValue = defaultValue;
    return found.Entry->WideValue;
}

void TConfigFile::WriteBool(std::string_view key, bool value) {
    TConfigParam& entry = FindOrAdd(TConfigKind::Bool, key);
    // Compared as truth values: a stored 2 already means true and stays as it is.
    if ((entry.BoolValue != 0) != value) {
        entry.BoolValue = value ? 1 : 0;
        ModifiedValue = true;
    }
}

void TConfigFile::WriteInteger(std::string_view key, std::int32_t value) {
    TConfigParam& entry = FindOrAdd(TConfigKind::Integer, key);
    if (entry.IntValue != value) {
        entry.IntValue = value;
        ModifiedValue = true;
    }
}

void TConfigFile::WriteString(std::string_view key, const std::u16string& value) {
    TConfigParam& entry = FindOrAdd(TConfigKind::Wide, key);
    if (entry.WideValue != value) {
        entry.WideValue = value;
        ModifiedValue = true;
    }
}

void TConfigFile::Load() {
    ModifiedValue = false;
    ParamsValue.Clear();
    if (!WideFileExists(FileNameValue))
        return;
    LoadContent();
}

void TConfigFile::LoadContent() {
    TFileHandle file;
    for (;;) {
        file = WideCreateFile(FileNameValue, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
        if (file.valid())
            break;
        const std::u16string text = u"Cannot read data from the configuration file " +
                                    WideExtractFileName(FileNameValue) + u". Maybe it's already in use.";
        if (SystemMessageBox(nullptr, text, u"Error", MB_ICONERROR | MB_RETRYCANCEL) != IDRETRY)
            return;
    }
    std::string bytes;
    const TWholeFileRead result = ReadWholeFile(file, bytes, MaxFileSize);
    file.close();
    if (result != TWholeFileRead::Done)
        return;
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // Every entry read counts as added, so a file that held any setting is written again at the end
    // of the run.
    if (DecodeConfigFile(std::span<const std::uint8_t>(data, bytes.size()), ParamsValue) > 0)
        ModifiedValue = true;
}

bool TConfigFile::Save() {
    if (!ModifiedValue)
        return true;
    ModifiedValue = false;
    const std::vector<std::uint8_t> bytes = EncodeConfigFile(ParamsValue);
    return WriteWholeFileAtomically(FileNameValue, bytes);
}

} // namespace kelvamor
