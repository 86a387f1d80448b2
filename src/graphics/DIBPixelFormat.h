#pragma once

#include <cstdint>

namespace kelvamor {

// How the red, green and blue bits of a 16-, 24- or 32-bit pixel are laid out: the number of bits
// of each component, from which the masks and the shifts to and from 8-bit components follow.
// Red sits in the highest bits, blue in the lowest.
struct TDIBPixelFormat {
    int RedBits = 8;
    int GreenBits = 8;
    int BlueBits = 8;

    std::uint32_t RedMask() const { return ((1u << RedBits) - 1) << (GreenBits + BlueBits); }
    std::uint32_t GreenMask() const { return ((1u << GreenBits) - 1) << BlueBits; }
    std::uint32_t BlueMask() const { return (1u << BlueBits) - 1; }

    // Right shifts that turn an 8-bit component into this format's, and left shifts that bring the
    // field's bits back to the top of a byte.
    int RedShiftIn() const { return 8 - RedBits; }
    int GreenShiftIn() const { return 8 - GreenBits; }
    int BlueShiftIn() const { return 8 - BlueBits; }
    int RedShiftOut() const { return RedBits + GreenBits + BlueBits - 8; }
    int GreenShiftOut() const { return GreenBits + BlueBits - 8; }
    int BlueShiftOut() const { return 8 - BlueBits; }

    friend bool operator==(const TDIBPixelFormat&, const TDIBPixelFormat&) = default;
};

inline constexpr TDIBPixelFormat PixelFormat555{5, 5, 5};
inline constexpr TDIBPixelFormat PixelFormat565{5, 6, 5};
inline constexpr TDIBPixelFormat PixelFormat888{8, 8, 8};

} // namespace kelvamor
