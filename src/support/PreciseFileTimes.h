#pragma once

#include <optional>
#include <string>

#include <time.h>

namespace kelvamor {

// A file's last access and last modification times as the file system keeps them (nanoseconds on
// most), for copying them from one file to another without the 100 ns rounding of FILETIME.
struct PreciseFileTimes {
    timespec Accessed{};
    timespec Modified{};
};

// The times of the file (a symbolic link is followed); nothing when it cannot be read.
std::optional<PreciseFileTimes> ReadPreciseFileTimes(const std::u16string& name);
// Sets the times of the file (a symbolic link is followed); false when they cannot be set.
bool SetPreciseFileTimes(const std::u16string& name, const PreciseFileTimes& times);

} // namespace kelvamor
