/*
 * Tests turning a FILETIME count, in 100-nanosecond ticks since 1601-01-01, into a short date in a
 * given language's form. It also tests mapping language identifiers to locale names and building
 * such counts from calendar dates. The local-versus-universal test needs a fixed time zone, which
 * TimeZoneOverride sets through TZ on POSIX only.
 */
#include "support/DateText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "support/NativePath.h"

namespace kelvamor {
namespace {

#ifndef _WIN32
// Sets TZ for one test and restores the old value.
class TimeZoneOverride {
public:
    // Keeps any old TZ value and calls tzset after each change, so the C library's time functions
    // see the new zone.
    explicit TimeZoneOverride(const char* zone) {
        if (const char* old = std::getenv("TZ")) {
            old_ = old;
        }
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZoneOverride() {
        if (old_) {
            setenv("TZ", old_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::optional<std::string> old_;
};
#endif

// Fails the calling test when the conversion reports failure, and returns the text as a narrow
// string for comparison.
std::string dateText(std::uint32_t language, std::uint64_t fileTime, bool isLocal) {
    std::u16string text;
    EXPECT_TRUE(FileTimeToDateText(language, fileTime, isLocal, text));
    return ToNativePath(text);
}

TEST(DateText, ShortDateInTheLanguagesForm) {
    const std::uint64_t day = FileTimeFromDate(2005, 5, 18);
    struct Case {
        std::uint32_t language;
        const char* expected;
        const char* wineForm; // Wine's locale data write these without leading zeros
    };
    const Case cases[] = {
        {0x0409, "5/18/2005", nullptr},  {0x0407, "18.05.2005", "18.5.2005"}, {0x040C, "18/05/2005", nullptr},
        {0x0415, "18.05.2005", nullptr}, {0x0419, "18.05.2005", "18.5.2005"}, {0x0411, "2005/05/18", "2005/5/18"},
        {0x0809, "18/05/2005", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        // Only Windows builds accept the alternate form. Elsewhere each language must give exactly
        // the expected text.
        const std::string shown = dateText(c.language, day, true);
#ifdef _WIN32
        if (c.wineForm != nullptr && shown == c.wineForm)
            continue;
#endif
        EXPECT_EQ(shown, c.expected);
    }
}

TEST(DateText, UniversalTimeIsShownAsLocalTime) {
#ifdef _WIN32
    GTEST_SKIP() << "the time zone is the system's setting on Windows, which a test cannot change for itself";
#else
    // EST5 is five hours behind UTC with no daylight saving, so 02:00 UTC on 18 May is 21:00 on
    // the 17th locally.
    const TimeZoneOverride zone("EST5");
    const std::uint64_t earlyMorningUtc = FileTimeFromDate(2005, 5, 18, 2, 0, 0);
    EXPECT_EQ(dateText(0x0409, earlyMorningUtc, false), "5/17/2005");
    // A local time keeps its day whatever the zone.
    EXPECT_EQ(dateText(0x0409, earlyMorningUtc, true), "5/18/2005");
#endif
}

// Bits above the low 16 are dropped, and an unknown sub-language falls back to its primary
// language. An identifier with no locale gives an empty name, yet formatting with it still
// succeeds and produces text.
TEST(DateText, LanguageIdentifiersMapToLocales) {
    EXPECT_EQ(LocaleNameForLanguageId(0x0409), "en_US");
    EXPECT_EQ(LocaleNameForLanguageId(0x0C0A), "es_ES");
    EXPECT_EQ(LocaleNameForLanguageId(0x0804), "zh_CN");
    EXPECT_EQ(LocaleNameForLanguageId(0x10407), "de_DE") << "sort identifier above the language";
    EXPECT_EQ(LocaleNameForLanguageId(0x1407), "de_DE") << "unknown sub-language: the primary language";
    EXPECT_EQ(LocaleNameForLanguageId(0x007F), "");
    std::u16string text;
    EXPECT_TRUE(FileTimeToDateText(0x007F, FileTimeFromDate(2005, 5, 18), true, text));
    EXPECT_FALSE(text.empty());
}

TEST(DateText, FileTimeOfADate) {
    EXPECT_EQ(FileTimeFromDate(1601, 1, 1), 0u);
    // 0 stands both for 1601-01-01 and for a date that does not exist. 1970-01-01 is 134774 days
    // later, and at 864000000000 ticks a day that gives 116444736000000000.
    EXPECT_EQ(FileTimeFromDate(1970, 1, 1), 116444736000000000u);
    EXPECT_EQ(FileTimeFromDate(2005, 2, 30), 0u);
    EXPECT_EQ(FileTimeFromDate(1600, 12, 31), 0u);
    // The calendar's leap years, the last second of a day and what is no date at all.
    struct Case {
        int year, month, day, hour, minute, second;
        std::uint64_t expected;
    };
    // 1900 and 2100 are not leap years while 2000 is. The last second of 2004-02-29 adds 86399
    // seconds to midnight, and any field out of its range, including year 0 and second -1, gives
    // 0.
    const Case cases[] = {
        {2000, 2, 29, 0, 0, 0, 125962560000000000u},
        {2004, 2, 29, 23, 59, 59, 127225727990000000u},
        {9999, 12, 31, 0, 0, 0, 2650466880000000000u},
        {1900, 2, 29, 0, 0, 0, 0u},
        {2100, 2, 29, 0, 0, 0, 0u},
        {0, 1, 1, 0, 0, 0, 0u},
        {2005, 13, 1, 0, 0, 0, 0u},
        {2005, 0, 1, 0, 0, 0, 0u},
        {2005, 4, 31, 0, 0, 0, 0u},
        {2005, 1, 0, 0, 0, 0, 0u},
        {2005, 1, 1, 24, 0, 0, 0u},
        {2005, 1, 1, 0, 60, 0, 0u},
        {2005, 1, 1, 0, 0, -1, 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << '-' << c.month << '-' << c.day << ' ' << c.hour << ':' << c.minute
                                        << ':' << c.second);
        EXPECT_EQ(FileTimeFromDate(c.year, c.month, c.day, c.hour, c.minute, c.second), c.expected);
    }
}

} // namespace
} // namespace kelvamor
