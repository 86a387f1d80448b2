#include "support/DateText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "support/NativePath.h"

namespace kelvamor {
namespace {

// Sets TZ for one test and restores the old value.
class TimeZoneOverride {
public:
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
    };
    const Case cases[] = {
        {0x0409, "5/18/2005"},  {0x0407, "18.05.2005"}, {0x040C, "18/05/2005"}, {0x0415, "18.05.2005"},
        {0x0419, "18.05.2005"}, {0x0411, "2005/05/18"}, {0x0809, "18/05/2005"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        EXPECT_EQ(dateText(c.language, day, true), c.expected);
    }
}

TEST(DateText, UniversalTimeIsShownAsLocalTime) {
    const TimeZoneOverride zone("EST5");
    const std::uint64_t earlyMorningUtc = FileTimeFromDate(2005, 5, 18, 2, 0, 0);
    EXPECT_EQ(dateText(0x0409, earlyMorningUtc, false), "5/17/2005");
    // A local time keeps its day whatever the zone.
    EXPECT_EQ(dateText(0x0409, earlyMorningUtc, true), "5/18/2005");
}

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
    EXPECT_EQ(FileTimeFromDate(1970, 1, 1), 116444736000000000u);
    EXPECT_EQ(FileTimeFromDate(2005, 2, 30), 0u);
    EXPECT_EQ(FileTimeFromDate(1600, 12, 31), 0u);
}

} // namespace
} // namespace kelvamor
