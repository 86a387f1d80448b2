/*
 * Turns charset names read from language files into charset numbers, and charset numbers into code
 * pages, by linear search in two fixed tables. Unknown input never fails: a name not listed gives
 * ANSI_CHARSET, and a charset without its own code page gives the caller's system code page.
 */
#include "localization/Charsets.h"

#include <array>
#include <utility>

#include "localization/AsciiText.h"

namespace kelvamor {

namespace {

struct CharsetName {
    std::string_view Identifier;
    std::uint8_t Charset;
};

constexpr std::array<CharsetName, 18> CharsetNames{{
    {"ANSI_CHARSET", ANSI_CHARSET},
    {"DEFAULT_CHARSET", DEFAULT_CHARSET},
    {"SYMBOL_CHARSET", SYMBOL_CHARSET},
    {"MAC_CHARSET", MAC_CHARSET},
    {"SHIFTJIS_CHARSET", SHIFTJIS_CHARSET},
    {"HANGEUL_CHARSET", HANGEUL_CHARSET},
    {"JOHAB_CHARSET", JOHAB_CHARSET},
    {"GB2312_CHARSET", GB2312_CHARSET},
    {"CHINESEBIG5_CHARSET", CHINESEBIG5_CHARSET},
    {"GREEK_CHARSET", GREEK_CHARSET},
    {"TURKISH_CHARSET", TURKISH_CHARSET},
    {"HEBREW_CHARSET", HEBREW_CHARSET},
    {"ARABIC_CHARSET", ARABIC_CHARSET},
    {"BALTIC_CHARSET", BALTIC_CHARSET},
    {"RUSSIAN_CHARSET", RUSSIAN_CHARSET},
    {"THAI_CHARSET", THAI_CHARSET},
    {"EASTEUROPE_CHARSET", EASTEUROPE_CHARSET},
    {"OEM_CHARSET", OEM_CHARSET},
}};

// The charsets with a code page of their own; everything else writes in the system's code page.
constexpr std::array<std::pair<std::uint8_t, std::uint16_t>, 14> CharsetCodePages{{
    {EASTEUROPE_CHARSET, 1250},
    {RUSSIAN_CHARSET, 1251},
    {ANSI_CHARSET, 1252},
    {GREEK_CHARSET, 1253},
    {TURKISH_CHARSET, 1254},
    {HEBREW_CHARSET, 1255},
    {ARABIC_CHARSET, 1256},
    {BALTIC_CHARSET, 1257},
    {THAI_CHARSET, 874},
    {SHIFTJIS_CHARSET, 932},
    {HANGEUL_CHARSET, 949},
    {JOHAB_CHARSET, 1361},
    {GB2312_CHARSET, 936},
    {CHINESEBIG5_CHARSET, 950},
}};

} // namespace

std::uint8_t CharsetFromIdentifier(std::string_view identifier) {
    for (const CharsetName& name : CharsetNames) {
        // The whole name is compared, with case ignored only for a-z. So "russian_charset"
        // matches, but a name with a blank left in it matches nothing and falls back to
        // ANSI_CHARSET.
        if (AsciiSameText(identifier, name.Identifier))
            return name.Charset;
    }
    return ANSI_CHARSET;
}

std::uint16_t CodePageForCharset(std::uint8_t charset, std::uint16_t systemCodePage) {
    // The first match wins, so the order of the table matters only if a charset were listed twice.
    for (const auto& [knownCharset, codePage] : CharsetCodePages) {
        if (knownCharset == charset)
            return codePage;
    }
    return systemCodePage;
}

} // namespace kelvamor
