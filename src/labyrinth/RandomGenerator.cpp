/*
 * Seeds the generator from the clock. floor<days> cuts the UTC time point to midnight, which
 * leaves at most 86,399,999 milliseconds, a value that fits 32 bits.
 */
#include "labyrinth/RandomGenerator.h"

#include <chrono>

namespace kelvamor {

std::uint32_t MillisecondsOfDayUtc() {
    using namespace std::chrono;
    const auto now = time_point_cast<milliseconds>(system_clock::now());
    const auto sinceMidnight = now - floor<days>(now);
    return static_cast<std::uint32_t>(sinceMidnight.count());
}

void TRandomGenerator::Randomize() {
    Seed = MillisecondsOfDayUtc();
}

} // namespace kelvamor
