/*
 * Turns POSIX locale names into the language identifiers that language files use, and picks the
 * user's interface language from the environment. LanguageIdFromLocaleName drops the codeset,
 * splits off the modifier and region, and then looks up ever shorter names in a fixed table:
 * language@modifier, then language_REGION, then the bare language. SystemUiLanguageFrom walks
 * LANGUAGE and then the POSIX locale variables through a lookup it is given, so it can run without
 * touching the real environment. SystemUiLanguage passes getenv and falls back to the platform's
 * setting when that gives 0.
 */
#include "localization/SystemUiLanguage.h"

#include "support/PlatformUiLanguage.h"

#include <array>
#include <cstdlib>
#include <string>

namespace kelvamor {

namespace {

// Answered for the "C" and "POSIX" locales, and by SystemDefaultLocaleId whatever the environment
// says.
constexpr std::uint32_t EnglishUnitedStates = 0x0409;

struct LocaleLanguage {
    std::string_view Name; // language, or language_REGION, or language@modifier
    // The identifier answered for Name; several names may share one, as "nb" and "no" do.
    std::uint16_t Id;
};

// The languages Kelvamor ships first, then the common European and Asian ones. A bare language
// code maps to that language's main variety; regional entries come before it where the region
// changes the identifier.
constexpr std::array LocaleLanguages{
    LocaleLanguage{"en_GB", 0x0809}, LocaleLanguage{"en_AU", 0x0C09}, LocaleLanguage{"en_CA", 0x1009},
    LocaleLanguage{"en_NZ", 0x1409}, LocaleLanguage{"en_IE", 0x1809}, LocaleLanguage{"en_ZA", 0x1C09},
    LocaleLanguage{"en_IN", 0x4009}, LocaleLanguage{"en", 0x0409},    LocaleLanguage{"de_CH", 0x0807},
    LocaleLanguage{"de_AT", 0x0C07}, LocaleLanguage{"de_LU", 0x1007}, LocaleLanguage{"de_LI", 0x1407},
    LocaleLanguage{"de", 0x0407},    LocaleLanguage{"fr_BE", 0x080C}, LocaleLanguage{"fr_CA", 0x0C0C},
    LocaleLanguage{"fr_CH", 0x100C}, LocaleLanguage{"fr_LU", 0x140C}, LocaleLanguage{"fr", 0x040C},
    LocaleLanguage{"es_MX", 0x080A}, LocaleLanguage{"es_CO", 0x240A}, LocaleLanguage{"es_AR", 0x2C0A},
    LocaleLanguage{"es_CL", 0x340A}, LocaleLanguage{"es_US", 0x540A}, LocaleLanguage{"es", 0x0C0A},
    LocaleLanguage{"it_CH", 0x0810}, LocaleLanguage{"it", 0x0410},    LocaleLanguage{"pl", 0x0415},
    LocaleLanguage{"ru_MD", 0x0819}, LocaleLanguage{"ru", 0x0419},    LocaleLanguage{"ja", 0x0411},
    LocaleLanguage{"zh_TW", 0x0404}, LocaleLanguage{"zh_HK", 0x0C04}, LocaleLanguage{"zh_SG", 0x1004},
    LocaleLanguage{"zh_MO", 0x1404}, LocaleLanguage{"zh", 0x0804},    LocaleLanguage{"pt_PT", 0x0816},
    LocaleLanguage{"pt", 0x0416},    LocaleLanguage{"nl_BE", 0x0813}, LocaleLanguage{"nl", 0x0413},
    LocaleLanguage{"sv_FI", 0x081D}, LocaleLanguage{"sv", 0x041D},    LocaleLanguage{"nn", 0x0814},
    LocaleLanguage{"nb", 0x0414},    LocaleLanguage{"no", 0x0414},    LocaleLanguage{"da", 0x0406},
    LocaleLanguage{"fi", 0x040B},    LocaleLanguage{"is", 0x040F},    LocaleLanguage{"cs", 0x0405},
    LocaleLanguage{"sk", 0x041B},    LocaleLanguage{"hu", 0x040E},    LocaleLanguage{"ro", 0x0418},
    LocaleLanguage{"bg", 0x0402},    LocaleLanguage{"el", 0x0408},    LocaleLanguage{"tr", 0x041F},
    LocaleLanguage{"uk", 0x0422},    LocaleLanguage{"be", 0x0423},    LocaleLanguage{"sl", 0x0424},
    LocaleLanguage{"hr", 0x041A},    LocaleLanguage{"bs", 0x141A},    LocaleLanguage{"sr@latin", 0x241A},
    LocaleLanguage{"sr", 0x281A},    LocaleLanguage{"mk", 0x042F},    LocaleLanguage{"sq", 0x041C},
    LocaleLanguage{"et", 0x0425},    LocaleLanguage{"lv", 0x0426},    LocaleLanguage{"lt", 0x0427},
    LocaleLanguage{"ca", 0x0403},    LocaleLanguage{"eu", 0x042D},    LocaleLanguage{"gl", 0x0456},
    LocaleLanguage{"ga", 0x083C},    LocaleLanguage{"cy", 0x0452},    LocaleLanguage{"mt", 0x043A},
    LocaleLanguage{"lb", 0x046E},    LocaleLanguage{"fo", 0x0438},    LocaleLanguage{"fy", 0x0462},
    LocaleLanguage{"rm", 0x0417},    LocaleLanguage{"hy", 0x042B},    LocaleLanguage{"ka", 0x0437},
    LocaleLanguage{"az", 0x042C},    LocaleLanguage{"kk", 0x043F},    LocaleLanguage{"ky", 0x0440},
    LocaleLanguage{"uz", 0x0443},    LocaleLanguage{"tg", 0x0428},    LocaleLanguage{"tt", 0x0444},
    LocaleLanguage{"mn", 0x0450},    LocaleLanguage{"he", 0x040D},    LocaleLanguage{"ar_EG", 0x0C01},
    LocaleLanguage{"ar", 0x0401},    LocaleLanguage{"fa", 0x0429},    LocaleLanguage{"ur", 0x0420},
    LocaleLanguage{"ps", 0x0463},    LocaleLanguage{"ko", 0x0412},    LocaleLanguage{"vi", 0x042A},
    LocaleLanguage{"th", 0x041E},    LocaleLanguage{"id", 0x0421},    LocaleLanguage{"ms", 0x043E},
    LocaleLanguage{"fil", 0x0464},   LocaleLanguage{"km", 0x0453},    LocaleLanguage{"lo", 0x0454},
    LocaleLanguage{"my", 0x0455},    LocaleLanguage{"hi", 0x0439},    LocaleLanguage{"bn", 0x0445},
    LocaleLanguage{"pa", 0x0446},    LocaleLanguage{"gu", 0x0447},    LocaleLanguage{"ta", 0x0449},
    LocaleLanguage{"te", 0x044A},    LocaleLanguage{"kn", 0x044B},    LocaleLanguage{"ml", 0x044C},
    LocaleLanguage{"mr", 0x044E},    LocaleLanguage{"ne", 0x0461},    LocaleLanguage{"si", 0x045B},
    LocaleLanguage{"af", 0x0436},    LocaleLanguage{"sw", 0x0441},    LocaleLanguage{"am", 0x045E},
    LocaleLanguage{"yo", 0x046A},    LocaleLanguage{"zu", 0x0435},    LocaleLanguage{"xh", 0x0434},
};

// ASCII-only case folding that does not depend on the C library's current locale; bytes outside A
// to Z pass through unchanged, UTF-8 bytes included.
std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// Region codes are upper-cased to match the table's spelling, so "pt_br" and "pt_BR" look up the
// same name.
std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

// Linear scan with exact, case-sensitive comparison, so callers fold case first; 0 means no entry,
// and no table Id is 0.
std::uint32_t Find(std::string_view name) {
    for (const LocaleLanguage& entry : LocaleLanguages) {
        if (entry.Name == name)
            return entry.Id;
    }
    return 0;
}

} // namespace

std::uint32_t LanguageIdFromLocaleName(std::string_view localeName) {
    // language[_territory][.codeset][@modifier]; some tools write "de-DE".
    std::string_view modifier;
    // The modifier is split off first because it follows the codeset: in "sr_RS.UTF-8@latin" the
    // modifier is "latin" and "sr_RS.UTF-8" is left.
    if (const std::size_t at = localeName.find('@'); at != std::string_view::npos) {
        modifier = localeName.substr(at + 1);
        localeName = localeName.substr(0, at);
    }
    if (const std::size_t dot = localeName.find('.'); dot != std::string_view::npos)
        localeName = localeName.substr(0, dot);
    // Compared before any case folding, so only these exact spellings count, also with a codeset
    // as in "C.UTF-8"; a lower-case "c" goes on to the table and gives 0.
    if (localeName == "C" || localeName == "POSIX")
        return EnglishUnitedStates;

    std::string_view languagePart = localeName;
    std::string_view regionPart;
    // Both '_' and '-' separate the region, so "de-DE" and "de_DE" give the same parts; only the
    // first separator splits, and the rest stays in the region.
    if (const std::size_t separator = localeName.find_first_of("_-"); separator != std::string_view::npos) {
        languagePart = localeName.substr(0, separator);
        regionPart = localeName.substr(separator + 1);
    }
    const std::string language = Lower(languagePart);
    // A name such as "_DE", or an empty string, has no language part and is unknown.
    if (language.empty())
        return 0;
    // Most specific first: "sr@latin" finds its own entry before the plain "sr" one.
    if (!modifier.empty()) {
        if (const std::uint32_t id = Find(language + "@" + Lower(modifier)); id != 0)
            return id;
    }
    if (!regionPart.empty()) {
        // "de_DE" has no regional entry and falls through to "de"; "de_CH" has one, and that entry
        // wins.
        if (const std::uint32_t id = Find(language + "_" + Upper(regionPart)); id != 0)
            return id;
    }
    return Find(language);
}

std::uint32_t SystemUiLanguageFrom(const std::function<const char*(const char*)>& getEnvironment) {
    // LANGUAGE is a priority list: for "xx:de_AT:fr" the unknown "xx" is skipped and the
    // identifier of de_AT is answered. Empty entries, as between "::", are skipped too.
    if (const char* list = getEnvironment("LANGUAGE"); list != nullptr) {
        std::string_view remaining(list);
        while (!remaining.empty()) {
            const std::size_t colon = remaining.find(':');
            const std::string_view entry = remaining.substr(0, colon);
            if (const std::uint32_t id = LanguageIdFromLocaleName(entry); id != 0 && !entry.empty())
                return id;
            // The last entry has no colon after it, so the scan ends here.
            if (colon == std::string_view::npos)
                break;
            remaining.remove_prefix(colon + 1);
        }
    }
    // The POSIX order of precedence: the first variable that is set decides.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = getEnvironment(variable);
        // The first variable that is set and not empty decides, even when it names an unknown
        // language: LC_ALL=xx answers 0 without looking at LANG. An empty value counts as unset.
        if (value != nullptr && *value != '\0')
            return LanguageIdFromLocaleName(value);
    }
    return 0;
}

std::uint32_t SystemUiLanguage() {
    // A 0 from the environment, whether nothing was set or the name was unknown, defers to the
    // platform's answer.
    if (const std::uint32_t id = SystemUiLanguageFrom([](const char* name) { return std::getenv(name); }); id != 0)
        return id;
    return PlatformUiLanguage();
}

std::uint32_t SystemDefaultLocaleId() {
    // The same identifier that LanguageIdFromLocaleName gives "C" and "POSIX".
    return EnglishUnitedStates;
}

} // namespace kelvamor
