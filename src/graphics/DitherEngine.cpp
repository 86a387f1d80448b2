/*
 * Maps pixels to palette indexes through the lookup along serpentine rows; the Floyd–Steinberg
 * engine adds earlier errors to each component first and spreads the new error after. Callers give
 * a row's pixels in the engine's direction and call NextLine after each row, as one error row is
 * rewritten in place.
 */
#include "graphics/DitherEngine.h"

#include "graphics/ColorLookup.h"

#include <algorithm>

namespace kelvamor {

TDitherEngine::TDitherEngine(int width, TColorLookup& lookup) : Lookup(lookup), WidthValue(width) {}

int TDitherEngine::Dither(int red, int green, int blue, int& outRed, int& outGreen, int& outBlue) {
    const int index = Lookup.Lookup(red, green, blue, outRed, outGreen, outBlue);
    ColumnValue += DirectionValue;
    return index;
}

void TDitherEngine::NextLine() {
    DirectionValue = -DirectionValue;
    ColumnValue = DirectionValue > 0 ? 0 : WidthValue - 1;
}

TFloydSteinbergEngine::TFloydSteinbergEngine(int width, TColorLookup& lookup) : TDitherEngine(width, lookup) {
    for (TErrors* errors : {&Red, &Green, &Blue})
        errors->Row.assign(std::size_t(std::max(width, 0)) + 2, 0);
}

int TFloydSteinbergEngine::Diffused(const TErrors& errors, int component) const {
    // Integer division truncates toward zero, as the error arithmetic expects.
    const int value = component + (errors.Row[std::size_t(Pointer + DirectionValue)] + errors.Carried + 8) / 16;
    return std::clamp(value, 0, 255);
}

void TFloydSteinbergEngine::Spread(TErrors& errors, int error) {
    // Pointer's entry, one column behind and already read, now gets its final value: 1 share from
    // two columns back, 5 from the previous pixel, 3 from this one.
    errors.Row[std::size_t(Pointer)] = errors.BelowBehind + 3 * error;
    errors.BelowBehind = errors.Below + 5 * error;
    errors.Below = error;
    errors.Carried = 7 * error;
}

int TFloydSteinbergEngine::Dither(int red, int green, int blue, int& outRed, int& outGreen, int& outBlue) {
    const int r = Diffused(Red, red);
    const int g = Diffused(Green, green);
    const int b = Diffused(Blue, blue);
    const int index = TDitherEngine::Dither(r, g, b, outRed, outGreen, outBlue);
    Spread(Red, r - outRed);
    Spread(Green, g - outGreen);
    Spread(Blue, b - outBlue);
    Pointer += DirectionValue;
    return index;
}

void TFloydSteinbergEngine::NextLine() {
    for (TErrors* errors : {&Red, &Green, &Blue}) {
        errors->Row[std::size_t(Pointer)] = errors->BelowBehind;
        errors->Carried = errors->Below = errors->BelowBehind = 0;
    }
    TDitherEngine::NextLine();
    Pointer = DirectionValue > 0 ? 0 : WidthValue + 1;
}

} // namespace kelvamor
