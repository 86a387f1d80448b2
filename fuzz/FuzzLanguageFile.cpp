// libFuzzer target for the language-file parser: any bytes must parse without reading past the
// end, the header must depend on the first 512 bytes only, and every entry must be found again
// in its string table.
#include "localization/BiStringList.h"
#include "localization/LanguageFileFormat.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace kelvamor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly `size` bytes, so that the sanitizer catches any read past the end.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string_view file(bytes);

    const TLanguageHeaderFields header = ParseLanguageHeader(file);
    if (!(ParseLanguageHeader(file.substr(0, std::min(file.size(), LanguageHeaderSize))) == header))
        std::abort();
    if (header.Utf8 && header.Charset != DEFAULT_CHARSET)
        std::abort();

    const TLanguageEntries entries = ParseLanguageStrings(file);
    if (entries.Keys.size() != entries.Values.size() || entries.Keys.size() > size)
        std::abort();
    for (std::size_t i = 0; i < entries.Keys.size(); ++i) {
        // Keys and values are pieces of one line: never a line end inside, never longer than the file.
        for (const std::string* text : {&entries.Keys[i], &entries.Values[i]}) {
            if (text->find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos || text->size() > size)
                std::abort();
        }
    }

    TBiStringList table;
    table.Assign(entries.Keys, entries.Values);
    for (std::size_t i = 1; i < table.Count(); ++i) {
        if (CompareLanguageKeys(table.KeyList()[i - 1], table.KeyList()[i]) > 0)
            std::abort();
    }
    for (const std::string& key : entries.Keys) {
        std::string value;
        if (!table.Lookup(key, value))
            std::abort();
    }
    return 0;
}
