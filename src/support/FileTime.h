#pragma once

#include <cstdint>
#include <ctime>

namespace kelvamor {

// FILETIME values count 100 ns ticks since 1601-01-01 UTC; this system counts seconds and
// nanoseconds since 1970-01-01 UTC.
inline constexpr std::int64_t FileTimeTicksPerSecond = 10'000'000;
inline constexpr std::uint64_t FileTimeTicksPerDay = 86'400 * FileTimeTicksPerSecond;
inline constexpr std::int64_t FileTimeUnixEpochSeconds = 11'644'473'600; // 1601 to 1970

// Times before 1601 give 0.
std::uint64_t FileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds);
std::uint64_t FileTimeFromTimespec(const timespec& time);
timespec TimespecFromFileTime(std::uint64_t fileTime);

} // namespace kelvamor
