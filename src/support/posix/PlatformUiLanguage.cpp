/*
 * Reports no platform UI language on POSIX: always 0.
 */
#include "support/PlatformUiLanguage.h"

namespace kelvamor {

std::uint32_t PlatformUiLanguage() {
    return 0;
}

} // namespace kelvamor
