/*
 * Provides MulDiv and a process-wide scale source. Once SetControlScale installs one, ControlScale
 * and ControlScaledSpacing read it; without one they give scale 1 and spacing 10.
 */
#include "controls/ControlScale.h"

#include <cstdint>
#include <limits>

namespace kelvamor {

namespace {

// Not owned; the installer must keep it alive until it is replaced or cleared.
const TControlScale* CurrentScale = nullptr;

} // namespace

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0)
        return -1;
    const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    std::int64_t quotient = product / denominator;
    const std::int64_t remainder = product % denominator;
    // Rounds half away from zero. MulDiv(5, 3, 2): product 15, quotient 7, remainder 1, twice 2 ≥
    // 2, so 8. MulDiv(-5, 3, 2): quotient -7, signs differ, so -8.
    const std::int64_t twice = remainder < 0 ? -2 * remainder : 2 * remainder;
    const std::int64_t divisor = denominator < 0 ? -static_cast<std::int64_t>(denominator) : denominator;
    if (twice >= divisor)
        quotient += ((product < 0) != (denominator < 0)) ? -1 : 1;
    if (quotient > std::numeric_limits<int>::max() || quotient < std::numeric_limits<int>::min())
        return -1;
    return static_cast<int>(quotient);
}

void SetControlScale(const TControlScale* scale) {
    CurrentScale = scale;
}

int ControlScale(int value) {
    return CurrentScale ? CurrentScale->Scale(value) : value;
}

int ControlScaledSpacing() {
    return CurrentScale ? CurrentScale->ScaledSpacing() : 10;
}

} // namespace kelvamor
