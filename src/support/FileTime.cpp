/*
 * Converts between Unix seconds-and-nanoseconds times and FILETIME tick counts, clamping times
 * before 1601 to 0 and times too large for 64 bits to the maximum.
 */
#include "support/FileTime.h"

#include <limits>

namespace kelvamor {

std::uint64_t FileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds) {
    // Normalise so that the nanoseconds lie in [0, 1e9).
    seconds += nanoseconds / 1'000'000'000;
    nanoseconds %= 1'000'000'000;
    // Truncating division leaves a negative remainder for negative input, so (5 s, -1 ns) becomes
    // (4 s, 999999999 ns).
    if (nanoseconds < 0) {
        nanoseconds += 1'000'000'000;
        --seconds;
    }
    if (seconds < -FileTimeUnixEpochSeconds) {
        return 0;
    }
    const auto sinceEpoch = static_cast<std::uint64_t>(seconds + FileTimeUnixEpochSeconds);
    // Keeps one whole second of headroom so that adding the sub-second ticks, at most 9999999,
    // cannot overflow.
    if (sinceEpoch > std::numeric_limits<std::uint64_t>::max() / FileTimeTicksPerSecond - 1) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    return sinceEpoch * FileTimeTicksPerSecond + static_cast<std::uint64_t>(nanoseconds / 100);
}

std::uint64_t FileTimeFromTimespec(const timespec& time) {
    return FileTimeFromUnix(static_cast<std::int64_t>(time.tv_sec), static_cast<std::int64_t>(time.tv_nsec));
}

timespec TimespecFromFileTime(std::uint64_t fileTime) {
    timespec time{};
    time.tv_sec =
        static_cast<time_t>(static_cast<std::int64_t>(fileTime / FileTimeTicksPerSecond) - FileTimeUnixEpochSeconds);
    time.tv_nsec = static_cast<long>((fileTime % FileTimeTicksPerSecond) * 100);
    return time;
}

} // namespace kelvamor
