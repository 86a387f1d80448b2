#pragma once

#include "localization/GlobalLanguageManager.h"

#include <QString>

namespace kelvamor {

// The text of a language key in the language in use, for the windows.
inline QString LangText(const char16_t* key) {
    return QString::fromStdU16String(GetLangText(key));
}

} // namespace kelvamor
