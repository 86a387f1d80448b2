#pragma once

#include <cstdint>

namespace kelvamor {

// The runtime's linear congruential generator: seed <- seed * 134775813 + 1 (mod 2^32); a draw
// below n is the high 32 bits of the 64-bit product of the new seed and n. The sequence for a
// given seed is fixed, which the labyrinth's tests rely on.
class TRandomGenerator {
public:
    explicit TRandomGenerator(std::uint32_t seed = 0) : Seed(seed) {}

    // Seeds from the current UTC time of day in milliseconds:
    // ((hours * 60 + minutes) * 60 + seconds) * 1000 + milliseconds.
    void Randomize();
    // A number from 0 to n - 1; 0 for n of 0.
    std::uint32_t Random(std::uint32_t n) {
        Seed = Seed * 134775813u + 1u;
        return static_cast<std::uint32_t>((static_cast<std::uint64_t>(Seed) * n) >> 32);
    }

    std::uint32_t Seed;
};

// Milliseconds since midnight UTC, the value Randomize seeds with.
std::uint32_t MillisecondsOfDayUtc();

} // namespace kelvamor
