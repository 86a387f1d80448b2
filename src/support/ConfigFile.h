#pragma once

#include "support/ConfigKeyList.h"
#include "support/ConfigParam.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelvamor {

// The program's settings, kept in memory as typed entries and stored in a small file of their own
// byte format (ConfigFormat.h). The whole file is read when the object is created and written back
// when it goes away, if anything changed. Reads never fail: a missing key, a key of another kind
// or a damaged file give the caller's default. Keys are 8-bit text and case-insensitive.
class TConfigFile {
public:
    // Loads the file; never throws: anything that goes wrong while loading leaves empty settings.
    explicit TConfigFile(std::u16string fileName);
    // Saves if anything changed; a failing save is silent (the settings of the run are lost, the
    // previous file stays intact).
    ~TConfigFile();
    TConfigFile(const TConfigFile&) = delete;
    TConfigFile& operator=(const TConfigFile&) = delete;

    bool ReadBool(std::string_view key, bool defaultValue);
    std::int32_t ReadInteger(std::string_view key, std::int32_t defaultValue);
    std::u16string ReadString(std::string_view key, const std::u16string& defaultValue);

    void WriteBool(std::string_view key, bool value);
    void WriteInteger(std::string_view key, std::int32_t value);
    void WriteString(std::string_view key, const std::u16string& value);

    // The entry of key if it has that kind. An entry of another kind is turned into this kind
    // (and Modified set), and the answer is nullptr, so that a reader falls back to its default
    // and the entry is written back in the new kind.
    TConfigParam* Find(TConfigKind kind, std::string_view key);
    // The entry Find answers, or else a new entry of that kind under the upper-cased key.
    TConfigParam& FindOrAdd(TConfigKind kind, std::string_view key);

    // Replaces the entries by the file's. A file that exists but cannot be opened asks the user
    // (Retry/Cancel); Cancel leaves empty settings.
    void Load();
    // Writes every entry if Modified; true when there was nothing to do or the file was replaced.
    bool Save();

    const std::u16string& FileName() const { return FileNameValue; }
    bool Modified() const { return ModifiedValue; }
    const TConfigKeyList& Params() const { return ParamsValue; }

    // Settings files are a few kilobytes; anything larger than this is not one of ours and loads
    // as empty settings instead of taking memory without bound.
    static constexpr std::size_t MaxFileSize = 4 * 1024 * 1024;

private:
    struct TLookup {
        TConfigParam* Entry = nullptr;
        bool Converted = false;
    };
    TLookup Lookup(TConfigKind kind, std::string_view key);
    void LoadContent();

    TConfigKeyList ParamsValue;
    std::u16string FileNameValue;
    bool ModifiedValue = false;
};

} // namespace kelvamor
