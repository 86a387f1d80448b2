#pragma once

#include <string>

namespace kelvamor {

// Whether character is the accelerator of caption: the character after its last single "&"
// ("&&" is a literal ampersand), compared without regard to case.
bool MatchesTabAccelerator(char16_t character, const std::u16string& caption);

} // namespace kelvamor
