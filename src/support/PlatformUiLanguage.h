#pragma once

#include <cstdint>

namespace kelvamor {

// The user's interface language as the system's settings name it, in the Windows numbering of
// language identifiers (Windows: GetUserDefaultUILanguage); 0 where only the environment names it
// (POSIX: LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
std::uint32_t PlatformUiLanguage();

} // namespace kelvamor
