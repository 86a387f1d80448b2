#pragma once

#include <sys/stat.h>

namespace kelvamor {

// A file is read-only when none of its write permission bits is set. The permission bits decide,
// not a failing open: the super-user may open any file for writing, and the program must not
// write a file its owner made read-only.
inline bool IsReadOnlyMode(mode_t mode) {
    return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

} // namespace kelvamor
