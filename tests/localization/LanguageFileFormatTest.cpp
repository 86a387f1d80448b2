/*
 * Tests the language-file format functions. ReadLine and AtEndOfText split raw text into lines,
 * ParseLanguageHeader reads the header fields that come before the "[STRINGS]" line, and
 * ParseLanguageEntry with ParseLanguageStrings turns the lines after it into key/value pairs. Each
 * test is a table of cases run under SCOPED_TRACE, so a failure names its case. The cases pin down
 * edge rules a maintainer could easily break: mixed line ends, NUL ending the text, trimming and
 * quote stripping, and the 512-byte header limit.
 */
#include "localization/LanguageFileFormat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvamor {
namespace {

using namespace std::literals;

// Collects every line the way the parsers see them. ReadLine consumes one line and its line end
// from the view, and the loop stops when AtEndOfText reports an empty view or a NUL at its front.
std::vector<std::string> AllLines(std::string_view text) {
    std::vector<std::string> lines;
    while (!AtEndOfText(text))
        lines.emplace_back(ReadLine(text));
    return lines;
}

// ---- Line ends -------------------------------------------------------------------------------

TEST(LanguageFileLines, EveryLineEndStyleSplitsAlike) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    };
    const std::vector<std::string> abc{"a", "b", "c"};
    // A line end is CR, LF, CR LF or LF CR, and a pair counts as one end. Two ends of the same
    // kind, or CR LF followed by LF, leave an empty line between them. A line end at the very end
    // adds no empty last line.
    const Case cases[] = {
        {"CR", "a\rb\rc", abc},
        {"LF", "a\nb\nc\n", abc},
        {"CR LF", "a\r\nb\r\nc\r\n", abc},
        {"LF CR", "a\n\rb\n\rc\n\r", abc},
        {"mixed", "a\r\nb\n\rc", abc},
        {"CR CR is an empty line", "a\r\rb", {"a", "", "b"}},
        {"LF LF is an empty line", "a\n\nb", {"a", "", "b"}},
        {"CR LF LF", "a\r\n\nb", {"a", "", "b"}},
        {"NUL ends the text", "a\nb\0c\nd"s, {"a", "b"}},
        {"NUL at the start", "\0a"s, {}},
        {"no line end", "abc", {"abc"}},
        {"empty", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AllLines(c.text), c.lines);
    }
}

// ReadLine leaves the NUL in the view and AtEndOfText treats it as the end. This is why the NUL
// case in the table above never yields "c" or "d".
TEST(LanguageFileLines, ReadLineStopsOnNulWithoutConsumingIt) {
    std::string_view text("ab\0cd"sv);
    EXPECT_EQ(ReadLine(text), "ab");
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.front(), '\0');
    EXPECT_TRUE(AtEndOfText(text));
}

// ---- Header ----------------------------------------------------------------------------------

TEST(LanguageFileHeader, FieldsOfAFullHeader) {
    // The lines after "[STRINGS]" are not header, so the later NAME=Later must not replace
    // "Deutsch". LOCALE is read as hexadecimal, so "0407" becomes 0x407.
    const TLanguageHeaderFields header = ParseLanguageHeader(
        "NAME=Deutsch\r\nCHARSET=EASTEUROPE_CHARSET\r\nFLAG=de.bmp\r\nHELP=Languages\\de-help.txt\r\n"
        "HISTORY=h.txt\r\nTHANKS=t.txt\r\nLOCALE=0407\r\nNATIVENAME=x\r\nTIPS=y\r\n[STRINGS]\r\nNAME=Later\r\n");
    EXPECT_EQ(header.Name, "Deutsch");
    EXPECT_EQ(header.Charset, EASTEUROPE_CHARSET);
    EXPECT_FALSE(header.Utf8);
    EXPECT_EQ(header.Flag, "de.bmp");
    EXPECT_EQ(header.HelpFile, "Languages\\de-help.txt");
    EXPECT_EQ(header.HistoryFile, "h.txt");
    EXPECT_EQ(header.ThanksFile, "t.txt");
    EXPECT_EQ(header.Locale, 0x407);
}

TEST(LanguageFileHeader, LineRules) {
    struct Case {
        const char* name;
        std::string text;
        std::string expectedName;
    };
    // Keys match in any case. Blanks (spaces, not tabs) are trimmed from both sides of the key and
    // of the value. A value that starts with a quote loses its first and last characters, whatever
    // the last one is, but a value of one character is kept as it is. Only the first "=" splits
    // the line. The header stops at a "[STRINGS]" line in any case and with blanks around it, or
    // at a NUL.
    const Case cases[] = {
        {"key in any case, blanks around", "  name  =  English  \n", "English"},
        {"quoted value", "NAME=\"English\"\n", "English"},
        {"opening quote only loses the last character", "NAME=\"English\n", "Englis"},
        {"one-character quote is kept", "NAME=\"\n", "\""},
        {"quotes inside stay", "NAME=\"a\"b\"\n", "a\"b"},
        {"value keeps later equals signs", "NAME=a=b\n", "a=b"},
        {"tabs are not blanks", "NAME=\tX\t\n", "\tX\t"},
        {"line without equals is ignored", "NAME\nNAME=X\n", "X"},
        {"last of two wins", "NAME=A\nNAME=B\n", "B"},
        {"STRINGS ends the header", "[strings]\nNAME=X\n", ""},
        {"STRINGS trimmed", "  [Strings]  \nNAME=X\n", ""},
        {"byte-order mark is part of the first key", "\xEF\xBB\xBFNAME=X\n", ""},
        {"NUL ends the header", "NAME=A\n\0NAME=B\n"s, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseLanguageHeader(c.text).Name, c.expectedName);
    }
}

TEST(LanguageFileHeader, Charset) {
    struct Case {
        const char* value;
        std::uint8_t charset;
        bool utf8;
    };
    // The value may be quoted and is matched in any case. UTF8_CHARSET sets Utf8 and leaves
    // DEFAULT_CHARSET. Numbers and unknown names give ANSI_CHARSET, which differs from the
    // DEFAULT_CHARSET a header with no CHARSET line keeps.
    const Case cases[] = {
        {"UTF8_CHARSET", DEFAULT_CHARSET, true},
        {"utf8_charset", DEFAULT_CHARSET, true},
        {"\"Utf8_Charset\"", DEFAULT_CHARSET, true},
        {"RUSSIAN_CHARSET", RUSSIAN_CHARSET, false},
        {"shiftjis_charset", SHIFTJIS_CHARSET, false},
        {"DEFAULT_CHARSET", DEFAULT_CHARSET, false},
        {"OEM_CHARSET", OEM_CHARSET, false},
        {"KLINGON_CHARSET", ANSI_CHARSET, false},
        {"204", ANSI_CHARSET, false},
        {"", ANSI_CHARSET, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const TLanguageHeaderFields header = ParseLanguageHeader("CHARSET="s + c.value + "\n");
        EXPECT_EQ(header.Charset, c.charset);
        EXPECT_EQ(header.Utf8, c.utf8);
    }
    // Without a CHARSET line the header keeps its defaults.
    EXPECT_EQ(ParseLanguageHeader("NAME=X\n").Charset, DEFAULT_CHARSET);
    // A later non-UTF-8 charset switches UTF-8 off again.
    EXPECT_FALSE(ParseLanguageHeader("CHARSET=UTF8_CHARSET\nCHARSET=ANSI_CHARSET\n").Utf8);
}

TEST(LanguageFileHeader, Locale) {
    struct Case {
        const char* value;
        std::int32_t locale;
    };
    // Up to eight hexadecimal digits in either case are accepted, optionally quoted, and
    // "FFFFFFFF" wraps to -1 in the signed field. A ninth digit, a "$" or "0x" prefix, an inner
    // blank, a sign, a non-hex digit or an empty value is rejected, and rejected values give 9.
    const Case cases[] = {
        {"0419", 0x419},     {"19", 0x19},     {"0c0a", 0xC0A}, {"\"0804\"", 0x804}, {"FFFFFFFF", -1},
        {"00000409", 0x409}, {"1FFFFFFFF", 9}, {"$0419", 9},    {"0x0419", 9},       {"04 19", 9},
        {"-1", 9},           {"G1", 9},        {"", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(ParseLanguageHeader("LOCALE="s + c.value + "\n").Locale, c.locale);
    }
    EXPECT_EQ(ParseLanguageHeader("NAME=X\n").Locale, DefaultLanguageLocale);
}

// Worked numbers: "NATIVENAME=" is 11 bytes, plus 490 x's and "\r\n" makes 503. 503 + 9 bytes of
// "LOCALE=04" = 512, so the parser sees "04" and yields 0x04.
TEST(LanguageFileHeader, OnlyTheFirst512BytesCount) {
    // 503 bytes of padding leave room for "LOCALE=04" only: the cut line is parsed as cut.
    const std::string padding = "NATIVENAME=" + std::string(490, 'x') + "\r\n";
    ASSERT_EQ(padding.size(), 503u);
    EXPECT_EQ(ParseLanguageHeader(padding + "LOCALE=0419\r\n[STRINGS]\r\n").Locale, 0x04);
    // A line that starts after byte 512 is not seen at all.
    const std::string longPadding = "NATIVENAME=" + std::string(510, 'x') + "\r\n";
    EXPECT_EQ(ParseLanguageHeader(longPadding + "LOCALE=0419\r\n").Locale, DefaultLanguageLocale);
    // A header that ends inside the limit is read in full.
    EXPECT_EQ(ParseLanguageHeader("LOCALE=0419\r\n" + std::string(1000, 'x')).Locale, 0x419);
}

// ---- Strings section -------------------------------------------------------------------------

TEST(LanguageFileStrings, EntryRules) {
    struct Case {
        const char* name;
        std::string line;
        std::string key;
        std::string value;
    };
    // The key keeps its case and is trimmed of blanks. The trimmed value always loses its first
    // and last characters, quoted or not: "abc" gives "b" and "x" gives "". A line without "=" has
    // an empty key, and its trimmed text with both ends stripped is the value, so "[About]" gives
    // "About".
    const Case cases[] = {
        {"quoted", "SFormMain=\"Main\"", "SFormMain", "Main"},
        {"blanks around both parts", "  SKey  =   \"a b\"  ", "SKey", "a b"},
        {"key case kept", "sformmain=\"x\"", "sformmain", "x"},
        {"value keeps later equals", "SKey=\"A = B\"", "SKey", "A = B"},
        {"inner quotes stay", "SKey=\"say \"hi\"\"", "SKey", "say \"hi\""},
        {"no quotes: first and last go", "SKey=abc", "SKey", "b"},
        {"two characters give empty", "SKey=\"\"", "SKey", ""},
        {"one character gives empty", "SKey=x", "SKey", ""},
        {"no value", "SKey=", "SKey", ""},
        {"no equals: empty key, line without its ends", "  [About]  ", "", "About"},
        {"empty line", "", "", ""},
        {"tab stays in value", "SKey=\"\tx\"", "SKey", "\tx"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string key;
        std::string value;
        ParseLanguageEntry(c.line, key, value);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(value, c.value);
    }
}

TEST(LanguageFileStrings, SectionBoundaries) {
    // Entries start after the first "[STRINGS]" line, matched in any case and trimmed. Later lines
    // are all entries: the empty line gives an empty pair, and a second "[STRINGS]" line gives an
    // empty key with the value "STRINGS". The NUL after SC ends the text, so SD is never read.
    const TLanguageEntries entries = ParseLanguageStrings(
        "NAME=X\r\nSHeader=\"not an entry\"\r\n [strings] \r\nSA=\"1\"\r\n\r\n[STRINGS]\r\nSB=\"2\"\r\n"
        "SC=\"3\"\0SD=\"4\"\r\n"s);
    const std::vector<std::string> keys{"SA", "", "", "SB", "SC"};
    const std::vector<std::string> values{"1", "", "STRINGS", "2", "3"};
    EXPECT_EQ(entries.Keys, keys);
    EXPECT_EQ(entries.Values, values);
}

// Without a "[STRINGS]" line nothing is an entry, not even lines that look like entries.
TEST(LanguageFileStrings, NoStringsLineGivesNoEntries) {
    EXPECT_TRUE(ParseLanguageStrings("NAME=X\r\nSA=\"1\"\r\n").Keys.empty());
    EXPECT_TRUE(ParseLanguageStrings("").Keys.empty());
}

// 200 entries of about 20 bytes each run far past 512 bytes, and all of them must be read. This
// shows the header limit applies to ParseLanguageHeader only.
TEST(LanguageFileStrings, LongFilesAreNotCutAtTheHeaderLimit) {
    std::string file = "NAME=X\r\n[STRINGS]\r\n";
    for (int i = 0; i < 200; ++i)
        file += "SKey" + std::to_string(i) + "=\"value\"\r\n";
    const TLanguageEntries entries = ParseLanguageStrings(file);
    ASSERT_EQ(entries.Keys.size(), 200u);
    EXPECT_EQ(entries.Keys.back(), "SKey199");
}

} // namespace
} // namespace kelvamor
