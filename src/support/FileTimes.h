#pragma once

#include <compare>
#include <cstdint>

namespace kelvamor {

// A time as a file system stamps a file: seconds since 1970-01-01 00:00 UTC (negative before) and
// the nanoseconds past that second. Holds the stamps of every platform without rounding: whole
// nanoseconds where the system keeps them, multiples of 100 ns where it keeps FILETIME.
struct FileTime {
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0; // below 1,000,000,000
    auto operator<=>(const FileTime&) const = default;
};

// A file's last access and last modification times, for giving a new file those of the one it
// replaces (or of the copy a backup makes).
struct FileTimes {
    FileTime accessed;
    FileTime modified;
    bool operator==(const FileTimes&) const = default;
};

} // namespace kelvamor
