/*
 * Checks how a locale name, or the locale environment variables read through a lookup callback,
 * become a Windows language identifier, with 0 meaning nothing was recognised. The first test
 * feeds names one by one. The second builds a map for each case and hands SystemUiLanguageFrom a
 * lambda that answers from it, so the real environment is never read.
 */
#include "localization/SystemUiLanguage.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace kelvamor {
namespace {

TEST(SystemUiLanguage, LocaleNamesMapToWindowsLanguageIdentifiers) {
    struct Case {
        const char* name;
        std::uint32_t id;
    };
    // A codeset after '.' is ignored, and a '@' modifier matters only where it picks a variant
    // (sr_RS@latin differs from sr_RS). '-' works as '_', letter case is ignored, and C or POSIX
    // mean English. A name without a usable language gives 0.
    const Case cases[] = {
        {"en_US.UTF-8", 0x0409},
        {"en_GB.UTF-8", 0x0809},
        {"en", 0x0409},
        {"de_DE.UTF-8", 0x0407},
        {"de_CH", 0x0807},
        {"de_BE.UTF-8", 0x0407}, // unknown region: the language
        {"fr_FR@euro", 0x040C},
        {"fr_CA.UTF-8", 0x0C0C},
        {"es_ES.UTF-8", 0x0C0A},
        {"es_MX", 0x080A},
        {"it_IT", 0x0410},
        {"pl_PL.ISO-8859-2", 0x0415},
        {"ru_RU.KOI8-R", 0x0419},
        {"ja_JP.eucJP", 0x0411},
        {"zh_CN.GB18030", 0x0804},
        {"zh_TW.Big5", 0x0404},
        {"zh", 0x0804},
        {"pt_BR", 0x0416},
        {"pt_PT", 0x0816},
        {"ko_KR.UTF-8", 0x0412},
        {"hy_AM", 0x042B},
        {"sr_RS@latin", 0x241A},
        {"sr_RS", 0x281A},
        {"de-DE", 0x0407},
        {"DE_de", 0x0407},
        {"C", 0x0409},
        {"POSIX", 0x0409},
        {"C.UTF-8", 0x0409},
        {"", 0},
        {"xx_YY", 0},
        {"_DE", 0},
        {".UTF-8", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LanguageIdFromLocaleName(c.name), c.id);
    }
}

TEST(SystemUiLanguage, EnvironmentPrecedence) {
    using Environment = std::map<std::string, std::string>;
    struct Case {
        const char* name;
        Environment environment;
        std::uint32_t id;
    };
    // LANGUAGE is a colon list tried entry by entry, and it falls through when none of its entries
    // is known. LC_ALL, LC_MESSAGES and LANG never fall through, so an unknown first set one gives
    // 0. An empty value counts as unset.
    const Case cases[] = {
        {"nothing set", {}, 0},
        {"LANG only", {{"LANG", "de_DE.UTF-8"}}, 0x0407},
        {"LC_MESSAGES over LANG", {{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, 0x040C},
        {"LC_ALL over both", {{"LANG", "de_DE"}, {"LC_MESSAGES", "fr_FR"}, {"LC_ALL", "ja_JP.UTF-8"}}, 0x0411},
        {"LANGUAGE first", {{"LANGUAGE", "pl"}, {"LC_ALL", "ja_JP"}}, 0x0415},
        {"first known entry of LANGUAGE", {{"LANGUAGE", "xx:ru:de"}, {"LANG", "ja_JP"}}, 0x0419},
        {"empty LANGUAGE entries skipped", {{"LANGUAGE", "::it"}}, 0x0410},
        {"unknown LANGUAGE falls through", {{"LANGUAGE", "xx:yy"}, {"LANG", "es_ES"}}, 0x0C0A},
        {"empty LC_ALL is unset", {{"LC_ALL", ""}, {"LANG", "zh_CN.UTF-8"}}, 0x0804},
        {"the first set variable decides", {{"LC_ALL", "xx_YY"}, {"LANG", "de_DE"}}, 0},
        {"C locale is English", {{"LANG", "C.UTF-8"}}, 0x0409},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Environment& environment = c.environment;
        // Returns nullptr for an unset variable; the pointer into the map stays valid because the
        // map outlives the call.
        const auto lookup = [&environment](const char* variable) -> const char* {
            const auto found = environment.find(variable);
            return found == environment.end() ? nullptr : found->second.c_str();
        };
        EXPECT_EQ(SystemUiLanguageFrom(lookup), c.id);
    }
}

} // namespace
} // namespace kelvamor
