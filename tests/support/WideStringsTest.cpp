/*
 * Checks the UTF-16 string helpers: trimming, case mapping, ordinal, case-insensitive and locale
 * comparison, grouped number text, UTF-8 and code-page conversion in both directions. Table-driven
 * cases run in loops, with SCOPED_TRACE naming the failing row. Byte strings are built with bytes.
 * The two random tests use fixed seeds, so every run sees the same inputs.
 */
#include "support/WideStrings.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace kelvamor {
namespace {

// Builds a byte string by casting each integer to char, so bytes 0x80 to 0xFF can be written as
// plain numbers. For example, bytes({0xC3, 0xA9}) gives a two-character string.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (const int v : values) {
        out.push_back(static_cast<char>(v));
    }
    return out;
}

// --- Trimming and case ---

TEST(WideStrings, TrimRemovesOnlyBlanks) {
    // Only spaces are blanks. The inner tab survives, and in the next case the tabs at both ends
    // stop trimming altogether.
    EXPECT_EQ(WideTrim(u"  a\tb  "), u"a\tb");
    EXPECT_EQ(WideTrim(u"\t a \t"), u"\t a \t");
    EXPECT_EQ(WideTrim(u"   "), u"");
    EXPECT_EQ(WideTrim(u""), u"");
}

TEST(WideStrings, CaseMappingKeepsLengthAndHandlesSupplementaryCharacters) {
    // ß is left as it is rather than growing to two letters, so the result keeps the input's
    // length.
    EXPECT_EQ(WideToUpper(u"straße äöü"), u"STRAßE ÄÖÜ");
    // Each letter is mapped alone: the final capital sigma becomes the medial σ, not the
    // word-final form.
    EXPECT_EQ(WideToLower(u"ÄÖÜ ΣΑΣ Ж"), u"äöü σασ ж");
    // Deseret capital/small letters live above U+FFFF.
    EXPECT_EQ(WideToUpper(u"\U00010428x"), u"\U00010400X");
    EXPECT_EQ(WideToLower(u"\U00010400"), u"\U00010428");
    // A lone surrogate is left as it is.
    const std::u16string lone(1, char16_t(0xD800));
    EXPECT_EQ(WideToUpper(lone), lone);
}

// --- Comparison ---

TEST(WideStrings, CodePointOrderPutsSurrogatePairsLast) {
    // By code point, U+1F600 follows U+FFFD even though its first unit, a high surrogate, is the
    // smaller unit. U+E000 likewise follows U+D7FF.
    EXPECT_LT(WideCompareCodePoints(u"\uFFFD", u"\U0001F600"), 0);
    EXPECT_GT(WideCompareCodePoints(u"\uE000", u"\uD7FF"), 0);
    EXPECT_LT(WideCompareCodePoints(u"\uFFFF", u"\U00010000"), 0);
    EXPECT_EQ(WideCompareCodePoints(u"abc", u"abc"), 0);
    // Here the result must be exactly 1, not just positive.
    EXPECT_EQ(WideCompareCodePoints(u"b", u"a"), 1);
    // A proper prefix sorts first. An embedded zero unit counts as a character and makes the
    // longer string greater.
    EXPECT_LT(WideCompareCodePoints(u"ab", u"abc"), 0);
    EXPECT_GT(WideCompareCodePoints(std::u16string(u"a\0", 2), u"a"), 0);
}

TEST(WideStrings, CompareTextIgnoresCase) {
    // Case is folded for non-ASCII letters as well.
    EXPECT_EQ(WideCompareText(u"Kelvamor.CFG", u"kelvamor.cfg"), 0);
    EXPECT_EQ(WideCompareText(u"ÄRGER", u"ärger"), 0);
    EXPECT_LT(WideCompareText(u"Apple", u"banana"), 0);
    EXPECT_GT(WideCompareText(u"b", u"A"), 0);
}

TEST(WideStrings, LocaleComparisonGivesSignAndIgnoresCaseOnRequest) {
    // These cases return exactly -1, 0 or 1. The Str forms respect case and the Text forms ignore
    // it.
    EXPECT_EQ(WideCompareStrLocale(u"abc", u"abd"), -1);
    EXPECT_EQ(WideCompareStrLocale(u"abd", u"abc"), 1);
    EXPECT_EQ(WideCompareStrLocale(u"abc", u"abc"), 0);
    EXPECT_NE(WideCompareStrLocale(u"abc", u"ABC"), 0);
    EXPECT_EQ(WideCompareTextLocale(u"abc", u"ABC"), 0);
    EXPECT_TRUE(WideSameText(u"Folder", u"FOLDER"));
    EXPECT_FALSE(WideSameStr(u"Folder", u"FOLDER"));
    EXPECT_FALSE(WideSameText(u"Folder", u"Folders"));
}

// --- Number text ---

TEST(WideStrings, NumbersInDigitGroups) {
    // Every value fits in 32 bits, so the int32 and int64 functions share the same expected texts.
    struct Case {
        std::int64_t value;
        const char16_t* plain;
        const char16_t* grouped;
    };
    // Groups of three are taken from the right, and the sign is placed before the first group:
    // -1234 gives "-1 234", while -123 stays "-123".
    const Case cases[] = {
        {0, u"0", u"0"},
        {999, u"999", u"999"},
        {1000, u"1000", u"1 000"},
        {-1234, u"-1234", u"-1 234"},
        {-123, u"-123", u"-123"},
        {1200000, u"1200000", u"1 200 000"},
        {std::numeric_limits<std::int32_t>::min(), u"-2147483648", u"-2 147 483 648"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(IntToWide(static_cast<std::int32_t>(c.value)), c.plain);
        EXPECT_EQ(IntToWideGrouped(static_cast<std::int32_t>(c.value), u" "), c.grouped);
        EXPECT_EQ(Int64ToWideGrouped(c.value, u" "), c.grouped);
    }
    EXPECT_EQ(Int64ToWide(std::numeric_limits<std::int64_t>::min()), u"-9223372036854775808");
    EXPECT_EQ(Int64ToWideGrouped(std::numeric_limits<std::int64_t>::min(), u" "), u"-9 223 372 036 854 775 808");
    EXPECT_EQ(Int64ToWideGrouped(std::numeric_limits<std::int64_t>::max(), u" "), u"9 223 372 036 854 775 807");
    // Any separator, also one of several units.
    EXPECT_EQ(Int64ToWideGrouped(2307586, u","), u"2,307,586");
    EXPECT_EQ(Int64ToWideGrouped(-2307586, u"\u00A0"), u"-2\u00A0307\u00A0586");
    // The separator is inserted verbatim, here six units long.
    EXPECT_EQ(IntToWideGrouped(1234, u"&nbsp;"), u"1&nbsp;234");
}

// --- UTF-8 ---

TEST(WideStrings, WideToUtf8EncodesEachUnitOnItsOwn) {
    EXPECT_EQ(WideToUtf8(u""), "");
    // U+07FF and U+0800 sit on either side of the switch from two-byte to three-byte forms.
    EXPECT_EQ(WideToUtf8(u"A\u00E9\u20AC"), bytes({'A', 0xC3, 0xA9, 0xE2, 0x82, 0xAC}));
    EXPECT_EQ(WideToUtf8(u"\u07FF\u0800"), bytes({0xDF, 0xBF, 0xE0, 0xA0, 0x80}));
    // A surrogate pair becomes two three-byte sequences.
    EXPECT_EQ(WideToUtf8(u"\U0001F600"), bytes({0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}));
}

TEST(WideStrings, Utf8ToWideFollowsTheLenientDecoding) {
    struct Case {
        const char* label;
        std::string in;
        std::u16string out;
    };
    // Lone continuation bytes become units of the same value, and a sequence cut off at the end
    // collapses into one U+FFFD. Five- and six-byte forms are decoded into two units rather than
    // rejected.
    const Case cases[] = {
        {"empty", "", u""},
        {"ascii", "Ab", u"Ab"},
        {"two bytes", bytes({0xC3, 0xA9}), u"\u00E9"},
        {"three bytes", bytes({0xE2, 0x82, 0xAC}), u"\u20AC"},
        {"four bytes", bytes({0xF0, 0x9F, 0x98, 0x80}), u"\U0001F600"},
        {"lone continuation bytes", bytes({0x80, 0xBF}), u"\u0080\u00BF"},
        {"continuation taken as it comes", bytes({0xC3, 0x41}), u"\u0081"},
        {"wraps below zero", bytes({0xC0, 0x00}), u"\uFFFD"},
        {"five bytes", bytes({0xF8, 0x88, 0x80, 0x80, 0x80}), std::u16string{char16_t(0xDFC0), char16_t(0xDC00)}},
        {"six bytes at the top", bytes({0xFD, 0xBF, 0xBF, 0xBF, 0xBF, 0xBF}),
         std::u16string{char16_t(0xD7BF), char16_t(0xDFFF)}},
        {"cut two-byte form", bytes({'A', 0xC3}), u"A\uFFFD"},
        {"cut four-byte form", bytes({0xF0, 0x9F, 0x98}), u"\uFFFD"},
        {"cut six-byte form", bytes({'x', 0xFC, 0x80}), u"x\uFFFD"},
        {"lead byte alone", bytes({0xFF}), u"\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Utf8ToWide(c.in), c.out);
    }
}

TEST(WideStrings, Utf8ToWideNeverReadsPastTheEndAndNeverGrows) {
    // Every input is its own heap block, so that a read past the end is caught under ASan.
    std::mt19937 random(20050518);
    for (int round = 0; round < 20000; ++round) {
        const std::size_t length = random() % 9;
        // An empty input still gets a one-byte block, but the view covers only length bytes.
        auto block = std::make_unique<char[]>(length == 0 ? 1 : length);
        for (std::size_t i = 0; i < length; ++i) {
            block[i] = static_cast<char>(0x80 + random() % 0x80); // mostly lead and continuation bytes
        }
        const std::u16string out = Utf8ToWide(std::string_view(block.get(), length));
        // Each unit produced consumes at least one byte; a four-byte form yields two units. So the
        // output is never longer than the input.
        ASSERT_LE(out.size(), length);
    }
}

TEST(WideStrings, Utf8RoundTripKeepsEveryUnit) {
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        // Lengths run from 0 to 11 with any 16-bit value, lone surrogates included. Because
        // WideToUtf8 encodes units one by one, all of them must come back.
        std::u16string text(random() % 12, u'\0');
        for (char16_t& unit : text) {
            unit = static_cast<char16_t>(random() & 0xFFFF);
        }
        ASSERT_EQ(Utf8ToWide(WideToUtf8(text)), text);
    }
}

// --- Code pages ---

TEST(WideStrings, CodePagesConvertBothWays) {
    struct Case {
        unsigned codePage;
        std::u16string text;
        std::string encoded;
    };
    // With CP_UTF8, a character above U+FFFF becomes one four-byte sequence, unlike WideToUtf8.
    const Case cases[] = {
        {1252, u"é€", bytes({0xE9, 0x80})},
        {1250, u"Zażółć", bytes({'Z', 'a', 0xBF, 0xF3, 0xB3, 0xE6})},
        {1251, u"Привет", bytes({0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2})},
        {1253, u"Ωμέγα", bytes({0xD9, 0xEC, 0xDD, 0xE3, 0xE1})},
        {874, u"ก", bytes({0xA1})},
        {932, u"日本", bytes({0x93, 0xFA, 0x96, 0x7B})},
        {936, u"中文", bytes({0xD6, 0xD0, 0xCE, 0xC4})},
        {949, u"한국", bytes({0xC7, 0xD1, 0xB1, 0xB9})},
        {950, u"中文", bytes({0xA4, 0xA4, 0xA4, 0xE5})},
        {CP_UTF8, u"é\U0001F600", bytes({0xC3, 0xA9, 0xF0, 0x9F, 0x98, 0x80})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        // lossy starts true, so each call is seen to clear it.
        bool lossy = true;
        EXPECT_EQ(WideToCodePage(c.text, c.codePage, &lossy), c.encoded);
        EXPECT_FALSE(lossy);
        lossy = true;
        EXPECT_EQ(CodePageToWide(c.encoded, c.codePage, &lossy), c.text);
        EXPECT_FALSE(lossy);
    }
}

TEST(WideStrings, EveryLanguageCodePageIsAvailable) {
    for (const unsigned codePage : {1250u, 1251u, 1252u, 1253u, 1254u, 1255u, 1256u, 1257u, 1258u, 874u, 932u, 936u,
                                    949u, 950u, 1361u, CP_UTF8, CP_ACP}) {
        SCOPED_TRACE(codePage);
        EXPECT_TRUE(IsCodePageSupported(codePage));
    }
    EXPECT_EQ(CodePageToWide(WideToCodePage(u"한글", 1361), 1361), u"한글");
}

TEST(WideStrings, UnconvertibleTextIsMarkedNotDropped) {
    bool lossy = false;
    // Each character the code page lacks becomes one '?', and a surrogate pair counts as one
    // character.
    EXPECT_EQ(WideToCodePage(u"a日b\U0001F600c", 1252, &lossy), "a?b?c");
    EXPECT_TRUE(lossy);
    EXPECT_EQ(WideToCodePage(std::u16string{u'a', char16_t(0xD800)}, CP_UTF8, &lossy), "a?");
    EXPECT_TRUE(lossy);

    // 0x81 has no character in 1252; a lead byte at the end of 932 text is cut off.
    EXPECT_EQ(CodePageToWide(bytes({'a', 0x81, 'b'}), 1252, &lossy), u"a\uFFFDb");
    EXPECT_TRUE(lossy);
    EXPECT_EQ(CodePageToWide(bytes({'a', 0x93}), 932, &lossy), u"a\uFFFD");
    EXPECT_TRUE(lossy);
    // Unlike Utf8ToWide, this decoding keeps the byte that is not a continuation, so '(' follows
    // the U+FFFD.
    EXPECT_EQ(CodePageToWide(bytes({0xC3, 0x28}), CP_UTF8, &lossy), u"\uFFFD(");
    EXPECT_TRUE(lossy);

    // An unknown code page gives an empty string and sets lossy.
    EXPECT_EQ(CodePageToWide("abc", 12345, &lossy), u"");
    EXPECT_TRUE(lossy);
    EXPECT_FALSE(IsCodePageSupported(12345));
}

TEST(WideStrings, LongTextConvertsCompletely) {
    std::u16string text;
    // The text is 140000 units long, so a conversion that stops short of the whole text would
    // show.
    for (int i = 0; i < 20000; ++i) {
        text += u"Zażółć ";
    }
    EXPECT_EQ(CodePageToWide(WideToCodePage(text, 1250), 1250), text);
}

} // namespace
} // namespace kelvamor
