/*
 * Reads a language file's header and strings from disk, decodes the header texts with the system's
 * code page and stores them in TLanguage. ReadHeader reads only the first LanguageHeaderSize bytes
 * and remembers the folder and file name. LoadStrings later reads the file again from that folder
 * and name, up to MaximumLanguageFileSize bytes, and the parser skips the header on that pass.
 */
#include "localization/Language.h"

#include <algorithm>
#include <string_view>

#include "localization/BiStringList.h"
#include "support/WideFiles.h"
#include "support/WidePaths.h"
#include "support/WideStrings.h"

namespace kelvamor {

namespace {

// Reads at most `limit` bytes from the start of the file; empty when it cannot be opened.
std::string ReadFileStart(const std::u16string& path, std::size_t limit) {
    TFileHandle file = WideCreateFile(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0);
    if (!file.valid())
        return {};
    std::string bytes;
    constexpr std::size_t chunkSize = 64 * 1024;
    // The buffer grows one chunk of at most 64 KiB at a time and is cut back to the bytes actually
    // read. Example: a 100-byte file with a limit of 512 asks for 512 bytes, gets 100, is cut to
    // 100 and stops.
    while (bytes.size() < limit) {
        const std::size_t want = std::min(chunkSize, limit - bytes.size());
        const std::size_t had = bytes.size();
        bytes.resize(had + want);
        const std::int64_t got = file.read(bytes.data() + had, want);
        // A failed read or no data ends the loop, keeping whatever earlier chunks delivered.
        if (got <= 0) {
            bytes.resize(had);
            break;
        }
        bytes.resize(had + static_cast<std::size_t>(got));
        // A read shorter than asked means the file has ended, so the loop stops without another
        // read.
        if (static_cast<std::size_t>(got) < want)
            break;
    }
    return bytes;
}

// Language files written on Windows name their flag and text files with backslashes.
std::u16string HeaderPath(const std::string& value) {
    std::u16string path = CodePageToWide(value, CP_ACP);
    // "flags\x.png" becomes "flags" + PathDelimiter + "x.png".
    std::replace(path.begin(), path.end(), u'\\', PathDelimiter);
    return path;
}

} // namespace

void TLanguage::ReadHeader(const std::u16string& path) {
    FileFolder = WideExtractFilePath(path);
    FileName = WideExtractFileName(path);
    ApplyHeader(ParseLanguageHeader(ReadFileStart(path, LanguageHeaderSize)));
}

void TLanguage::ApplyHeader(const TLanguageHeaderFields& header) {
    Name = CodePageToWide(header.Name, CP_ACP);
    Charset = header.Charset;
    Utf8 = header.Utf8;
    Flag = HeaderPath(header.Flag);
    HelpFile = HeaderPath(header.HelpFile);
    HistoryFile = HeaderPath(header.HistoryFile);
    ThanksFile = HeaderPath(header.ThanksFile);
    Locale = header.Locale;
    // Derived from Charset, so it must follow that assignment. A UTF-8 file has DEFAULT_CHARSET
    // and so gets the system's code page, which DecodeValue then ignores.
    CodePage = CodePageForCharset(Charset, static_cast<std::uint16_t>(CP_ACP));
}

void TLanguage::LoadStrings(TBiStringList& table) const {
    TLanguageEntries entries = ParseLanguageStrings(ReadFileStart(FileFolder + FileName, MaximumLanguageFileSize));
    table.Assign(std::move(entries.Keys), std::move(entries.Values));
}

std::u16string TLanguage::DecodeValue(const std::string& value) const {
    return Utf8 ? Utf8ToWide(value) : CodePageToWide(value, CodePage);
}

} // namespace kelvamor
