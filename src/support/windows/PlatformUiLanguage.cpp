/*
 * Returns the user's default Windows UI language identifier.
 */
#include "support/PlatformUiLanguage.h"

#include "support/windows/Win32.h"

namespace kelvamor {

std::uint32_t PlatformUiLanguage() {
    return ::GetUserDefaultUILanguage();
}

} // namespace kelvamor
