#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace kelvamor {

// Language identifiers in the Windows numbering that language files use for LOCALE: the low
// 10 bits are the primary language (0x09 English, 0x07 German, 0x19 Russian ...), the bits above
// the region or script.

// The identifier of a POSIX locale name such as "de_DE.UTF-8", "pt_BR", "sr@latin" or "ja";
// "C" and "POSIX" are English (United States); 0 for a language this table does not know.
std::uint32_t LanguageIdFromLocaleName(std::string_view localeName);

// The user's interface language from the environment as a lookup gives it: the first entry of
// LANGUAGE (a colon-separated list) that names a known language; else the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty. 0 when nothing names a known language.
std::uint32_t SystemUiLanguageFrom(const std::function<const char*(const char*)>& getEnvironment);

// The same from this process's environment; when it names none, the language the system's settings
// name (Windows), if any.
std::uint32_t SystemUiLanguage();

// The language of the system's default locale, used when the interface language is unknown:
// a POSIX system's default locale is "C", whose messages are English.
std::uint32_t SystemDefaultLocaleId();

} // namespace kelvamor
