#pragma once

#include "support/FileTimes.h"

#include <optional>
#include <string>

namespace kelvamor {

// A file's last access and last modification times as the file system keeps them (nanoseconds on
// most), for copying them from one file to another without the rounding of the UTF-16 layer.

// The times of the file (a symbolic link is followed); nothing when they cannot be read.
std::optional<FileTimes> ReadPreciseFileTimes(const std::u16string& name);
// Sets the times of the file (a symbolic link is followed); false when they cannot be set.
bool SetPreciseFileTimes(const std::u16string& name, const FileTimes& times);

} // namespace kelvamor
