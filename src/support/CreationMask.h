#pragma once

#include <sys/types.h>

namespace kelvamor {

// The process's file creation mask (umask), read once when the program starts. POSIX offers no
// call that reads it without setting it; setting it to 0 for a moment while other threads create
// files would give those files every permission, so it is read before main() runs, while the
// program has one thread, and where the kernel tells it (/proc/self/status) without setting it at
// all. A program that changes its umask later is not seen here.
mode_t CreationMask();

} // namespace kelvamor
