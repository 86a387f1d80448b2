/*
 * Checks accelerator-marker handling in captions. Each parameter case gives a caption, the
 * position FindAccelCharPos must return, the marked character and the text with the markers
 * removed. The cases show that positions are 1-based, 0 means no marker, "&&" is a literal
 * ampersand, and a marked character outside the BMP is returned as its full surrogate pair.
 */
#include "controls/AccelChars.h"

#include <gtest/gtest.h>

namespace kelvamor {
namespace {

struct AccelCase {
    const char16_t* Caption;
    int Position;
    const char16_t* Accel;
    const char16_t* Spoken;
};

class AccelCharsTest : public ::testing::TestWithParam<AccelCase> {};

TEST_P(AccelCharsTest, PositionCharacterAndSpokenText) {
    const AccelCase& c = GetParam();
    const QString caption = QString::fromUtf16(c.Caption);
    EXPECT_EQ(FindAccelCharPos(caption), c.Position);
    EXPECT_EQ(GetAccelChar(caption), QString::fromUtf16(c.Accel));
    EXPECT_EQ(StripAccelChars(caption), QString::fromUtf16(c.Spoken));
}

// "&&&x" gives 4: the first "&&" is a literal, and the remaining "&" marks x, which sits at index
// 3, making it the fourth unit.
INSTANTIATE_TEST_SUITE_P(
    Captions, AccelCharsTest,
    ::testing::Values(AccelCase{u"&Start", 2, u"S", u"Start"}, AccelCase{u"Start", 0, u"", u"Start"},
                      AccelCase{u"a&&b&c", 6, u"c", u"a&bc"}, // "&&" is literal, the last marker wins
                      AccelCase{u"&a&b", 4, u"b", u"ab"},     // two markers: the last one
                      AccelCase{u"Save &", 0, u"", u"Save "}, // a marker at the end marks nothing
                      AccelCase{u"&&&x", 4, u"x", u"&x"}, AccelCase{u"", 0, u"", u""},
                      AccelCase{u"&Папка", 2, u"П", u"Папка"},
                      AccelCase{u"\u6587\u4EF6(&F)", 5, u"F", u"\u6587\u4EF6(F)"},
                      AccelCase{u"&\U0001F600 smile", 2, u"\U0001F600", u"\U0001F600 smile"}));

// Matching ignores case, Cyrillic included. It fails with no marker, with only a literal "&&", and
// for the character 0.
TEST(MatchesAccelChar, IgnoresCaseAndNeedsAMarker) {
    EXPECT_TRUE(MatchesAccelChar(u's', QStringLiteral("&Start")));
    EXPECT_TRUE(MatchesAccelChar(u'S', QStringLiteral("&start")));
    EXPECT_TRUE(MatchesAccelChar(u'п', QString::fromUtf16(u"&Папка")));
    EXPECT_FALSE(MatchesAccelChar(u't', QStringLiteral("&Start")));
    EXPECT_FALSE(MatchesAccelChar(u'&', QStringLiteral("a&&b")));
    EXPECT_FALSE(MatchesAccelChar(u's', QStringLiteral("Start")));
    EXPECT_FALSE(MatchesAccelChar(0, QStringLiteral("&Start")));
}

} // namespace
} // namespace kelvamor
