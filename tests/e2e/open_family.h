/* The open family of calls for a fake that takes over descriptors as they are opened: open,
 * open64, openat, openat64 and the fortified __open_2 and __open64_2. Each passes the call on to
 * the next definition and returns what the fake's note_open makes of its result.
 *
 * The including file defines note_open and includes this header once: the wrappers defined here
 * are the library's own exported definitions.
 */
#pragma once

#include "interpose.h"

/* After an open of `path` returned `fd` (-1 with errno set when it failed): the fake notes the
 * descriptor when it is one of its own and returns the open's result, the same descriptor, or -1
 * with errno set when the fake makes the open fail. */
static int note_open(const char* path, int fd);

int open(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = open_mode(flags, ap);
    va_end(ap);
    return note_open(path, next_open(path, flags, mode));
}

int open64(const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = open_mode(flags, ap);
    va_end(ap);
    return note_open(path, next_open64(path, flags, mode));
}

int openat(int dir, const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = open_mode(flags, ap);
    va_end(ap);
    return note_open(path, next_openat(dir, path, flags, mode));
}

int openat64(int dir, const char* path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = open_mode(flags, ap);
    va_end(ap);
    return note_open(path, next_openat64(dir, path, flags, mode));
}

/* What a program built with _FORTIFY_SOURCE calls for an open without a mode. The first fake
 * preloaded answers it through open, whose first definition is that fake's and passes the call
 * along every fake; it is not passed on as __open_2. */
int __open_2(const char* path, int flags) {
    return open(path, flags);
}

int __open64_2(const char* path, int flags) {
    return open64(path, flags);
}
