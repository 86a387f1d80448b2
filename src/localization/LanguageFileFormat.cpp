/*
 * Parses the byte format of a language file without touching any files. ReadLine and AtEndOfText
 * walk the bytes line by line, and a NUL stops both parsers. ParseLanguageHeader applies KEY=value
 * lines to a TLanguageHeaderFields until the "[STRINGS]" line or the 512-byte limit.
 * ParseLanguageStrings skips everything up to that line and turns each later line into a key and
 * value pair.
 */
#include "localization/LanguageFileFormat.h"

#include <utility>

#include "localization/AsciiText.h"

namespace kelvamor {

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';

// Splits at the first "=": the key before it, the value after it, both trimmed. A line without
// "=" has an empty key, and the whole line is the value.
void SplitAtEquals(std::string_view line, std::string_view& key, std::string_view& value) {
    // Only the first "=" splits: "a = b=c" gives the key "a" and the value "b=c".
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        key = {};
        value = TrimBlanks(line);
    } else {
        key = TrimBlanks(line.substr(0, equals));
        value = TrimBlanks(line.substr(equals + 1));
    }
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void ApplyHeaderLine(std::string_view line, TLanguageHeaderFields& header) {
    if (line.find('=') == std::string_view::npos)
        return; // the empty key selects nothing
    std::string_view rawKey;
    std::string_view value;
    SplitAtEquals(line, rawKey, value);
    // A quoted value loses its first and last characters; the closing quote is not checked.
    if (value.size() > 1 && value.front() == '"')
        value = value.substr(1, value.size() - 2);

    // Keys are compared in upper case, so "name=" and "Name=" both set Name. Unknown keys are
    // ignored, and a key that appears again overwrites the earlier value.
    const std::string key = AsciiUpperCase(rawKey);
    if (key == "NAME") {
        header.Name = value;
    } else if (key == "CHARSET") {
        if (AsciiSameText(value, Utf8CharsetIdentifier)) {
            header.Charset = DEFAULT_CHARSET;
            header.Utf8 = true;
        } else {
            header.Charset = CharsetFromIdentifier(value);
            // Reset here so that a later CHARSET line overrides an earlier UTF8_CHARSET line.
            header.Utf8 = false;
        }
    } else if (key == "FLAG") {
        header.Flag = value;
    } else if (key == "HELP") {
        header.HelpFile = value;
    } else if (key == "HISTORY") {
        header.HistoryFile = value;
    } else if (key == "THANKS") {
        header.ThanksFile = value;
    } else if (key == "LOCALE") {
        header.Locale = ParseLocaleNumber(value);
    }
}

} // namespace

// Example: "ab\r\ncd" returns "ab" and leaves "cd". "ab\r\rcd" returns "ab" and leaves "\rcd", so
// the next call returns an empty line.
std::string_view ReadLine(std::string_view& remaining) {
    std::size_t end = 0;
    while (end < remaining.size() && remaining[end] != CR && remaining[end] != LF && remaining[end] != '\0')
        ++end;
    const std::string_view line = remaining.substr(0, end);
    // At most one CR and one LF of different kinds are consumed; a NUL stays in remaining so that
    // AtEndOfText stops the caller.
    if (end < remaining.size() && remaining[end] != '\0') {
        const char first = remaining[end];
        ++end;
        const char partner = first == CR ? LF : CR;
        if (end < remaining.size() && remaining[end] == partner)
            ++end;
    }
    remaining.remove_prefix(end);
    return line;
}

bool AtEndOfText(std::string_view remaining) {
    return remaining.empty() || remaining.front() == '\0';
}

bool IsStringsSectionLine(std::string_view line) {
    return AsciiSameText(TrimBlanks(line), "[STRINGS]");
}

std::int32_t ParseLocaleNumber(std::string_view text) {
    if (text.empty())
        return DefaultLanguageLocale;
    std::uint64_t number = 0;
    for (const char c : text) {
        const int digit = HexDigitValue(c);
        // Any character that is not a hex digit, such as the "x" of "0x409", rejects the whole
        // text and gives 9.
        if (digit < 0)
            return DefaultLanguageLocale;
        number = number * 16 + static_cast<std::uint64_t>(digit);
        // Checked after every digit, so the value is at most 0xFFFFFFFF before the next multiply
        // and the 64-bit number never overflows. "FFFFFFFF" gives -1, while "100000000" gives 9.
        if (number > 0xFFFFFFFFu)
            return DefaultLanguageLocale;
    }
    // Eight digits may set the top bit: the number is read as a 32-bit two's-complement value.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(number));
}

TLanguageHeaderFields ParseLanguageHeader(std::string_view fileBytes) {
    TLanguageHeaderFields header;
    // The limit applies even when more bytes are passed in, so a line that crosses byte 512 is cut
    // short there.
    std::string_view remaining = fileBytes.substr(0, LanguageHeaderSize);
    while (!AtEndOfText(remaining)) {
        const std::string_view line = ReadLine(remaining);
        if (IsStringsSectionLine(line))
            break;
        ApplyHeaderLine(line, header);
    }
    return header;
}

void ParseLanguageEntry(std::string_view line, std::string& key, std::string& value) {
    std::string_view keyPart;
    std::string_view valuePart;
    SplitAtEquals(line, keyPart, valuePart);
    // Example: Key="abc" gives the key "Key" and the value abc. Key="" and Key=x both give an
    // empty value, and a line without "=" has an empty key.
    key = keyPart;
    // The outermost two characters are the quotes, whatever they are; quotes inside stay.
    if (valuePart.size() < 3)
        value.clear();
    else
        value = valuePart.substr(1, valuePart.size() - 2);
}

TLanguageEntries ParseLanguageStrings(std::string_view fileBytes) {
    TLanguageEntries entries;
    std::string_view remaining = fileBytes;
    bool inStrings = false;
    while (!AtEndOfText(remaining)) {
        const std::string_view line = ReadLine(remaining);
        if (!inStrings) {
            // The "[STRINGS]" line itself does not become an entry, and no line before it does.
            inStrings = IsStringsSectionLine(line);
            continue;
        }
        // Every later line becomes an entry, including a blank one, which gives an empty key and
        // an empty value.
        std::string key;
        std::string value;
        ParseLanguageEntry(line, key, value);
        entries.Keys.push_back(std::move(key));
        entries.Values.push_back(std::move(value));
    }
    return entries;
}

} // namespace kelvamor
