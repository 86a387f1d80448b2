/*
 * Maps Windows language and locale identifiers to locale names through a fixed table, and turns a
 * calendar date and time into a FILETIME tick count. FileTimeFromDate checks every field, counts
 * days from 1970-01-01 for both the date and 1601-01-01, and scales the difference by the tick
 * constants from FileTime.h.
 */
#include "support/DateText.h"

#include <array>
#include <utility>

#include "support/FileTime.h"

namespace kelvamor {

namespace {

// Windows language identifiers (primary language in the low 10 bits, sub-language above) and
// the locale each stands for. Sub-language 1 doubles as the default of its primary language.
constexpr std::array<std::pair<std::uint16_t, const char*>, 84> LanguageLocales = {{
    {0x0401, "ar_SA"},      {0x0402, "bg_BG"},      {0x0403, "ca_ES"},      {0x0404, "zh_TW"}, {0x0405, "cs_CZ"},
    {0x0406, "da_DK"},      {0x0407, "de_DE"},      {0x0408, "el_GR"},      {0x0409, "en_US"}, {0x040A, "es_ES"},
    {0x040B, "fi_FI"},      {0x040C, "fr_FR"},      {0x040D, "he_IL"},      {0x040E, "hu_HU"}, {0x040F, "is_IS"},
    {0x0410, "it_IT"},      {0x0411, "ja_JP"},      {0x0412, "ko_KR"},      {0x0413, "nl_NL"}, {0x0414, "nb_NO"},
    {0x0415, "pl_PL"},      {0x0416, "pt_BR"},      {0x0418, "ro_RO"},      {0x0419, "ru_RU"}, {0x041A, "hr_HR"},
    {0x041B, "sk_SK"},      {0x041C, "sq_AL"},      {0x041D, "sv_SE"},      {0x041E, "th_TH"}, {0x041F, "tr_TR"},
    {0x0420, "ur_PK"},      {0x0421, "id_ID"},      {0x0422, "uk_UA"},      {0x0423, "be_BY"}, {0x0424, "sl_SI"},
    {0x0425, "et_EE"},      {0x0426, "lv_LV"},      {0x0427, "lt_LT"},      {0x0429, "fa_IR"}, {0x042A, "vi_VN"},
    {0x042B, "hy_AM"},      {0x042C, "az_Latn_AZ"}, {0x042D, "eu_ES"},      {0x042F, "mk_MK"}, {0x0436, "af_ZA"},
    {0x0437, "ka_GE"},      {0x0439, "hi_IN"},      {0x043E, "ms_MY"},      {0x043F, "kk_KZ"}, {0x0441, "sw_KE"},
    {0x0443, "uz_Latn_UZ"}, {0x0445, "bn_IN"},      {0x0449, "ta_IN"},      {0x0452, "cy_GB"}, {0x0456, "gl_ES"},
    {0x045E, "am_ET"},      {0x0461, "ne_NP"},      {0x0464, "fil_PH"},     {0x0804, "zh_CN"}, {0x0807, "de_CH"},
    {0x0809, "en_GB"},      {0x080A, "es_MX"},      {0x080C, "fr_BE"},      {0x0810, "it_CH"}, {0x0813, "nl_BE"},
    {0x0814, "nn_NO"},      {0x0816, "pt_PT"},      {0x081A, "sr_Latn_RS"}, {0x081D, "sv_FI"}, {0x0C04, "zh_HK"},
    {0x0C07, "de_AT"},      {0x0C09, "en_AU"},      {0x0C0A, "es_ES"},      {0x0C0C, "fr_CA"}, {0x0C1A, "sr_Cyrl_RS"},
    {0x1004, "zh_SG"},      {0x1007, "de_LU"},      {0x1009, "en_CA"},      {0x100C, "fr_CH"}, {0x1409, "en_NZ"},
    {0x1809, "en_IE"},      {0x1C09, "en_ZA"},      {0x2C0A, "es_AR"},      {0x140C, "fr_LU"},
}};

// Linear scan of the table: the first entry with exactly that identifier wins, and nullptr comes
// back when none has it.
const char* findLocale(std::uint16_t languageId) {
    for (const auto& [id, name] : LanguageLocales) {
        if (id == languageId) {
            return name;
        }
    }
    return nullptr;
}

bool isLeapYear(std::int64_t year) {
    // Gregorian rule: 2000 is a leap year, 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(std::int64_t year, int month) {
    static constexpr std::array<int, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The caller must pass a month from 1 to 12, because the array is indexed by month - 1.
    return month == 2 && isLeapYear(year) ? 29 : days[static_cast<std::size_t>(month - 1)];
}

// Days from 1970-01-01 to a day of the proleptic Gregorian calendar (negative before it), for any
// year an int holds.
std::int64_t daysFromUnixEpoch(std::int64_t year, int month, int day) {
    // January and February count as the last months of the previous year, so the leap day falls at
    // the end of a counting year. For 1970-01-01 the year becomes 1969, era 4, yearOfEra 369,
    // dayOfYear 306 and dayOfEra 135080; 4 * 146097 + 135080 is 719468, so the result is 0.
    year -= month <= 2 ? 1 : 0;
    // Floor division for negative years, so that a year before 0 lands in the era below rather
    // than in era 0.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

} // namespace

std::string LocaleNameForLanguageId(std::uint32_t languageId) {
    // A locale identifier carries a sort identifier above the language; only the language counts.
    const auto language = static_cast<std::uint16_t>(languageId & 0xFFFF);
    if (const char* name = findLocale(language)) {
        return name;
    }
    // Falls back to sub-language 1 of the same primary language: 0x1407, which the table lacks,
    // becomes 0x0407 and gives de_DE.
    if (const char* name = findLocale(static_cast<std::uint16_t>(0x0400 | (language & 0x3FF)))) {
        return name;
    }
    return {};
}

std::uint64_t FileTimeFromDate(int year, int month, int day, int hour, int minute, int second) {
    // Year 0 does not exist in the calendar the dates are counted in (1 BC is followed by AD 1).
    if (year == 0 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59) {
        // Any field out of range gives 0. The month is checked before daysInMonth is called, so
        // its array index stays in range.
        return 0;
    }
    const std::int64_t days = daysFromUnixEpoch(year, month, day) - daysFromUnixEpoch(1601, 1, 1);
    // Dates before 1601-01-01 have no FILETIME and also give 0.
    if (days < 0) {
        return 0;
    }
    // Each day adds FileTimeTicksPerDay, and the time of day adds whole seconds of ticks; at most
    // 86399 seconds, so the int product cannot overflow.
    return static_cast<std::uint64_t>(days) * FileTimeTicksPerDay +
           static_cast<std::uint64_t>(hour * 3600 + minute * 60 + second) * FileTimeTicksPerSecond;
}

} // namespace kelvamor
