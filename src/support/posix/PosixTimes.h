/*
 * Converts between FileTime and timespec field by field, seconds and nanoseconds, by casts alone
 * with no range checks.
 */
#pragma once

#include "support/FileTimes.h"

#include <time.h>

namespace kelvamor {

inline FileTime FileTimeOf(const timespec& time) {
    return {static_cast<std::int64_t>(time.tv_sec), static_cast<std::uint32_t>(time.tv_nsec)};
}

inline timespec TimespecOf(const FileTime& time) {
    timespec converted{};
    converted.tv_sec = static_cast<time_t>(time.seconds);
    converted.tv_nsec = static_cast<long>(time.nanoseconds);
    return converted;
}

} // namespace kelvamor
