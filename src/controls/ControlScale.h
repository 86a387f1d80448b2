#pragma once

namespace kelvamor {

// number × numerator / denominator, computed in 64 bits and rounded half away from zero;
// -1 when the denominator is 0 or the result does not fit in 32 bits.
int MulDiv(int number, int numerator, int denominator);

// The user's scale as the controls see it. The application settings object provides it; the
// controls library cannot reach that object (it sits above this library), so it registers here.
class TControlScale {
public:
    virtual ~TControlScale() = default;
    // A length designed for scale 1, at the user's scale.
    virtual int Scale(int value) const = 0;
    // The spacing unit between controls and window edges at the user's scale.
    virtual int ScaledSpacing() const = 0;
};

// Installs the scale source; nullptr restores scale 1 with a spacing of 10 pixels.
void SetControlScale(const TControlScale* scale);
int ControlScale(int value);
int ControlScaledSpacing();

} // namespace kelvamor
