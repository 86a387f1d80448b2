#pragma once

#include <string>

namespace kelvamor {

// The folder that holds the language files, ending in a separator: "Languages/" beside the
// running executable. Every program finds its languages here and nowhere else.
std::u16string LanguagesFolder();

} // namespace kelvamor
