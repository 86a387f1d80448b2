#pragma once

#include <cstdint>
#include <string>

namespace kelvamor {

struct TProgramLocations;

// The user scale as the settings keep it ("ScaleM"/"ScaleD"), pulled into a usable range: a
// denominator of 0 would divide every layout by zero, and a scale of zero, a negative one or one
// far outside the font sizes the program offers would make the windows unusable. Such values
// fall back to 100/100.
struct TUserScale {
    std::int32_t M = 100;
    std::int32_t D = 100;
};
TUserScale SanitizedScale(std::int32_t m, std::int32_t d);

// Brings the program-wide objects up before the main window is created, in this order: the
// program's folder, the settings file, the user scale, the languages and the saved language.
// False when there is no language file: the user has been told, no window may be created, and
// the program is to end with exit code 0 (after ShutDown).
bool StartUp();
// The same with the program's files elsewhere (tests).
bool StartUpAt(const TProgramLocations& locations);
// Takes them down after every window is gone: the scale and the language go into the settings,
// the settings file is written, the languages are freed. Safe to call after a failed StartUp.
void ShutDown();

} // namespace kelvamor
