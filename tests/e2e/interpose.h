/* What the preloaded stand-ins of the end-to-end tests share: the way to the next definition of
 * a call they wrap, the mode argument of the open family, the bound of their per-descriptor
 * tables, the trace file a test reads and the control file through which it switches a fault.
 * The open wrappers of the fakes that take over descriptors are in open_family.h.
 *
 * The fakes are preloaded together, each in front of the next, so every wrapper passes a call
 * it does not own on to the next definition: another fake's, or at last the C library's. That
 * is why everything here is static: each library gets its own copy, and dlsym(RTLD_NEXT) looks
 * past the library that calls it. A helper exported by one library would be the one every
 * library calls, and would find the wrong "next" definition for all but the first.
 *
 * Include this after defining _GNU_SOURCE (RTLD_NEXT, O_TMPFILE).
 */
#pragma once

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

/* The definition of `name` that follows this library's, looked up once into `*slot`. */
static inline void* next_sym(void** slot, const char* name) {
    if (!*slot) *slot = dlsym(RTLD_NEXT, name);
    return *slot;
}

/* The calls more than one fake passes on, each with its own slot. */

typedef int (*open_fn)(const char*, int, ...);
typedef int (*openat_fn)(int, const char*, int, ...);
typedef int (*ioctl_fn)(int, unsigned long, ...);
typedef int (*close_fn)(int);
typedef ssize_t (*read_fn)(int, void*, size_t);
typedef ssize_t (*write_fn)(int, const void*, size_t);

static inline int next_open(const char* path, int flags, mode_t mode) {
    static void* next;
    return ((open_fn)next_sym(&next, "open"))(path, flags, mode);
}

static inline int next_open64(const char* path, int flags, mode_t mode) {
    static void* next;
    return ((open_fn)next_sym(&next, "open64"))(path, flags, mode);
}

static inline int next_openat(int dir, const char* path, int flags, mode_t mode) {
    static void* next;
    return ((openat_fn)next_sym(&next, "openat"))(dir, path, flags, mode);
}

static inline int next_openat64(int dir, const char* path, int flags, mode_t mode) {
    static void* next;
    return ((openat_fn)next_sym(&next, "openat64"))(dir, path, flags, mode);
}

static inline int next_ioctl(int fd, unsigned long req, void* arg) {
    static void* next;
    return ((ioctl_fn)next_sym(&next, "ioctl"))(fd, req, arg);
}

static inline int next_close(int fd) {
    static void* next;
    return ((close_fn)next_sym(&next, "close"))(fd);
}

static inline ssize_t next_read(int fd, void* buf, size_t count) {
    static void* next;
    return ((read_fn)next_sym(&next, "read"))(fd, buf, count);
}

static inline ssize_t next_write(int fd, const void* buf, size_t count) {
    static void* next;
    return ((write_fn)next_sym(&next, "write"))(fd, buf, count);
}

/* The mode argument of the open family, which the caller passes only when the flags may create
 * a file; `ap` starts after the flags. */
static inline mode_t open_mode(int flags, va_list ap) {
    return (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(ap, int) : 0;
}

/* The descriptors a fake keeps in its table; it leaves any other alone. */
enum { FD_TABLE_SIZE = 4096 };

static inline int in_fd_table(int fd) {
    return fd >= 0 && fd < FD_TABLE_SIZE;
}

/* Trace lines are built by hand into a buffer, so that they can be written from any context,
 * a signal handler included. */

static inline char* put_str(char* p, const char* s) {
    while (*s) *p++ = *s++;
    return p;
}

static inline char* put_num(char* p, unsigned long long v) {
    char tmp[24];
    int n = 0;
    do {
        tmp[n++] = (char)('0' + v % 10);
        v /= 10;
    } while (v);
    while (n) *p++ = tmp[--n];
    return p;
}

/* The time that starts each trace line: CLOCK_MONOTONIC in ns. */
static inline unsigned long long monotonic_ns(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (unsigned long long)ts.tv_sec * 1000000000ULL + (unsigned long long)ts.tv_nsec;
}

/* Appends `line` to the trace file `path` (none when NULL or empty), with one write on an
 * O_APPEND descriptor so that lines from several processes stay whole. `*fd` starts at -1 and
 * holds the descriptor once open, or -2 when no trace was asked for or it cannot be opened.
 * errno is kept. */
static inline void trace_append_to(int* fd, const char* path, const char* line, size_t n) {
    const int saved = errno;
    if (*fd == -1) {
        const int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC;
        *fd = (path && *path) ? next_open(path, flags, 0644) : -2;
        if (*fd < 0) *fd = -2;
    }
    if (*fd >= 0) (void)!next_write(*fd, line, n);
    errno = saved;
}

/* The same for the trace file named by the environment variable `env`. */
static inline void trace_append(int* fd, const char* env, const char* line, size_t n) {
    trace_append_to(fd, *fd == -1 ? getenv(env) : NULL, line, n);
}

/* The start of the control file `path` (none when NULL or empty), as a string in `word` of
 * `size` bytes. The file is read again at every call, so that a test switches a fault while the
 * program runs. Returns 0, with `word` empty, when there is no such file or it is empty. errno
 * is kept. */
static inline int control_word_at(const char* path, char* word, size_t size) {
    const int saved = errno;
    ssize_t n = 0;
    if (path && *path) {
        const int fd = next_open(path, O_RDONLY | O_CLOEXEC, 0);
        if (fd >= 0) {
            n = next_read(fd, word, size - 1);
            next_close(fd);
        }
    }
    if (n < 0) n = 0;
    word[n] = '\0';
    errno = saved;
    return n > 0;
}

/* The same for the control file named by the environment variable `env`. */
static inline int control_word(const char* env, char* word, size_t size) {
    return control_word_at(getenv(env), word, size);
}
