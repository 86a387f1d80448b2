#pragma once

#include <cstdint>
#include <string_view>

namespace kelvamor {

// Font charset numbers as the language files name them (the Windows numbering), and the code
// page each one's text is written in.
inline constexpr std::uint8_t ANSI_CHARSET = 0;
inline constexpr std::uint8_t DEFAULT_CHARSET = 1;
inline constexpr std::uint8_t SYMBOL_CHARSET = 2;
inline constexpr std::uint8_t MAC_CHARSET = 77;
inline constexpr std::uint8_t SHIFTJIS_CHARSET = 128;
inline constexpr std::uint8_t HANGEUL_CHARSET = 129;
inline constexpr std::uint8_t JOHAB_CHARSET = 130;
inline constexpr std::uint8_t GB2312_CHARSET = 134;
inline constexpr std::uint8_t CHINESEBIG5_CHARSET = 136;
inline constexpr std::uint8_t GREEK_CHARSET = 161;
inline constexpr std::uint8_t TURKISH_CHARSET = 162;
inline constexpr std::uint8_t HEBREW_CHARSET = 177;
inline constexpr std::uint8_t ARABIC_CHARSET = 178;
inline constexpr std::uint8_t BALTIC_CHARSET = 186;
inline constexpr std::uint8_t RUSSIAN_CHARSET = 204;
inline constexpr std::uint8_t THAI_CHARSET = 222;
inline constexpr std::uint8_t EASTEUROPE_CHARSET = 238;
inline constexpr std::uint8_t OEM_CHARSET = 255;

// The CHARSET value that marks a file whose strings are UTF-8 (matched without regard to case).
inline constexpr std::string_view Utf8CharsetIdentifier = "UTF8_CHARSET";

// The number of a charset identifier such as "RUSSIAN_CHARSET", matched ASCII case-insensitively;
// ANSI_CHARSET (0) for an identifier that is not one of the eighteen known ones.
std::uint8_t CharsetFromIdentifier(std::string_view identifier);

// The code page a charset's text is written in; `systemCodePage` for a charset that has no
// code page of its own (DEFAULT, SYMBOL, MAC, OEM and unknown numbers).
std::uint16_t CodePageForCharset(std::uint8_t charset, std::uint16_t systemCodePage);

} // namespace kelvamor
