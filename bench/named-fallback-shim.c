/*
 * Stands for a file system without unnamed files (O_TMPFILE) and without the atomic exchange of two
 * names (RENAME_EXCHANGE), for any program started with LD_PRELOAD pointing at it: opens that ask
 * for an unnamed file fail with EOPNOTSUPP, and renameat2 with RENAME_EXCHANGE fails with EINVAL,
 * as on such file systems. Everything else goes to the C library. Built by leftover-stress.py:
 *   cc -shared -fPIC -O2 -o named-fallback-shim.so named-fallback-shim.c -ldl
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>

#ifndef RENAME_EXCHANGE
#define RENAME_EXCHANGE (1 << 1)
#endif

static int asks_unnamed(int flags) {
    return (flags & O_TMPFILE) == O_TMPFILE;
}

static mode_t mode_of(int flags, va_list arguments) {
    return (flags & O_CREAT) || asks_unnamed(flags) ? va_arg(arguments, mode_t) : 0;
}

int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_of(flags, arguments);
    va_end(arguments);
    if (asks_unnamed(flags)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    static int (*next)(const char*, int, ...);
    if (!next)
        next = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open");
    return next(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_of(flags, arguments);
    va_end(arguments);
    if (asks_unnamed(flags)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    static int (*next)(const char*, int, ...);
    if (!next)
        next = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, "open64");
    return next(path, flags, mode);
}

int openat(int folder, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_of(flags, arguments);
    va_end(arguments);
    if (asks_unnamed(flags)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    static int (*next)(int, const char*, int, ...);
    if (!next)
        next = (int (*)(int, const char*, int, ...))dlsym(RTLD_NEXT, "openat");
    return next(folder, path, flags, mode);
}

int renameat2(int from_folder, const char* from, int to_folder, const char* to, unsigned int flags) {
    if (flags & RENAME_EXCHANGE) {
        errno = EINVAL;
        return -1;
    }
    static int (*next)(int, const char*, int, const char*, unsigned int);
    if (!next)
        next = (int (*)(int, const char*, int, const char*, unsigned int))dlsym(RTLD_NEXT, "renameat2");
    return next(from_folder, from, to_folder, to, flags);
}
