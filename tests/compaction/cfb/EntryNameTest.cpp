#include "compaction/cfb/EntryName.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvamor::cfb {
namespace {

TEST(EntryName, UpperCaseUnitFollowsTheSimpleMapping) {
    struct Case {
        char16_t unit;
        char16_t upper;
    } const cases[] = {
        {u'a', u'A'},     {u'z', u'Z'},     {u'A', u'A'},     {u'0', u'0'},
        {u'{', u'{'},     {0x00E9, 0x00C9}, {0x00FF, 0x0178}, // e acute; y diaeresis leaves Latin-1
        {0x00DF, 0x00DF},                                     // sharp s upper-cases to two letters: unchanged
        {0x00B5, 0x039C},                                     // micro sign to capital mu
        {0x0131, 0x0049},                                     // dotless i
        {0x0101, 0x0100}, {0x0100, 0x0100},                   // alternating pairs of Latin Extended-A
        {0x01C5, 0x01C4}, {0x01C6, 0x01C4},                   // title-case and small DZ with caron
        {0x03C9, 0x03A9}, {0x0436, 0x0416}, {0x0450, 0x0400}, // Greek, Cyrillic
        {0x2170, 0x2160}, {0xFF41, 0xFF21},                   // small Roman numeral, full-width a
        {0xD801, 0xD801}, {0xDC28, 0xDC28},                   // surrogates stay as they are
        {0xFFFF, 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "U+" << static_cast<unsigned>(c.unit));
        EXPECT_EQ(static_cast<unsigned>(upperCaseUnit(c.unit)), static_cast<unsigned>(c.upper));
    }
}

TEST(EntryName, OrderIsLengthFirstThenUpperCasedUnits) {
    struct Case {
        std::u16string a;
        std::u16string b;
        int expected;
    } const cases[] = {
        {u"B", u"AA", -1}, // shorter first, whatever the letters
        {u"Zebra", u"apple1", -1},
        {u"abc", u"ABC", 0}, // case does not count
        {u"\u00e9t\u00e9", u"\u00c9T\u00c9", 0},
        {u"abc", u"abd", -1},
        {u"a_", u"A[", 1},          // '_' (0x5F) after '[' (0x5B), compared after upper-casing
        {u"a", u"_", -1},           // 'A' (0x41) before '_' (0x5F) although 'a' is 0x61
        {u"\u00df", u"\u1e9e", -1}, // sharp s is not mapped, so 0xDF < 0x1E9E
        {u"", u"", 0},
        {u"\x05SummaryInformation", u"\x05SUMMARYINFORMATION", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a.begin(), c.a.end()) + " vs " + std::string(c.b.begin(), c.b.end()));
        const int forward = compareEntryNames(c.a, c.b);
        const int backward = compareEntryNames(c.b, c.a);
        EXPECT_EQ((forward > 0) - (forward < 0), c.expected);
        EXPECT_EQ((backward > 0) - (backward < 0), -c.expected);
    }
}

} // namespace
} // namespace kelvamor::cfb
