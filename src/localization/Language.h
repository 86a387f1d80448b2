#pragma once

#include <cstdint>
#include <string>

#include "localization/Charsets.h"
#include "localization/LanguageFileFormat.h"

namespace kelvamor {

class TBiStringList;

// Files larger than this are read only this far: a language file is a few kilobytes, and a huge
// or endless file in the folder must not take the program's memory.
inline constexpr std::size_t MaximumLanguageFileSize = 16u * 1024u * 1024u;

// One language file: its header fields, read at start-up, and the way to load its strings.
class TLanguage {
public:
    std::u16string FileFolder; // with a trailing separator
    std::u16string FileName;   // without folder
    std::u16string Name;
    std::uint8_t Charset = DEFAULT_CHARSET;
    std::u16string Flag;        // relative to the languages folder
    std::u16string HelpFile;    // relative to the program's folder
    std::u16string HistoryFile; // relative to the program's folder
    std::u16string ThanksFile;  // relative to the program's folder
    std::int32_t Locale = DefaultLanguageLocale;
    std::uint16_t CodePage = 0; // of the string values when Utf8 is false
    bool Utf8 = false;

    // Reads the header from the first bytes of the file. A file that cannot be read leaves every
    // field at its default (the language then has no name and no strings).
    void ReadHeader(const std::u16string& path);
    // Takes the header fields from bytes already read; header texts are decoded with the system's
    // code page whatever the file's own charset.
    void ApplyHeader(const TLanguageHeaderFields& header);

    // Loads the strings section of the file into the table, replacing what it held; a file that
    // cannot be read gives an empty table.
    void LoadStrings(TBiStringList& table) const;

    // A value of this language's table as UTF-16, by the language's decoding rule.
    std::u16string DecodeValue(const std::string& value) const;
};

} // namespace kelvamor
