/* A preloaded crash at one step of a save of the settings file: the process sends itself
 * SIGKILL, as a power cut or kill -9 would end it, at the step BRELVIA_CRASH_AT names:
 *
 *   write    half way through the first write into the temporary file "*.ini.tmp"
 *   fsync    before the temporary file is synced
 *   rename   before the temporary file is renamed over the settings file
 *   renamed  after that rename, before anything else
 *
 * or at a step of keying a serial port (this library then comes first in LD_PRELOAD, so that it
 * sees the line requests before the fake modem answers them):
 *
 *   tcsetattr:N  right after the N-th change of a terminal's line settings that succeeded
 *   tiocmbis:N   right after the N-th request that raised modem lines and succeeded
 *
 * Every call passes through to the next definition otherwise. */
#define _GNU_SOURCE
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "interpose.h"

typedef int (*fsync_fn)(int);
typedef int (*tcsetattr_fn)(int, int, const struct termios*);
typedef int (*rename_fn)(const char*, const char*);

static int crash_at(const char* step) {
    const char* at = getenv("BRELVIA_CRASH_AT");
    return at && strcmp(at, step) == 0;
}

static int is_temporary(const char* path) {
    const size_t n = strlen(path), suffix = strlen(".ini.tmp");
    return n >= suffix && strcmp(path + n - suffix, ".ini.tmp") == 0;
}

static int fd_is_temporary(int fd) {
    char link[64], path[4096];
    ssize_t n;
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    n = readlink(link, path, sizeof path - 1);
    if (n <= 0) return 0;
    path[n] = '\0';
    return is_temporary(path);
}

static void die(void) {
    kill(getpid(), SIGKILL);
    for (;;) pause();
}

ssize_t write(int fd, const void* buf, size_t count) {
    if (crash_at("write") && count > 1 && fd_is_temporary(fd)) {
        next_write(fd, buf, count / 2);
        die();
    }
    return next_write(fd, buf, count);
}

int fsync(int fd) {
    static void* next;
    if (crash_at("fsync") && fd_is_temporary(fd)) die();
    return ((fsync_fn)next_sym(&next, "fsync"))(fd);
}

int rename(const char* from, const char* to) {
    static void* next;
    int result;
    if (crash_at("rename") && is_temporary(from)) die();
    result = ((rename_fn)next_sym(&next, "rename"))(from, to);
    if (crash_at("renamed") && is_temporary(from)) die();
    return result;
}

/* Whether this is the `n`-th call counted in `*count` of the serial step `step` ("tiocmbis")
 * that BRELVIA_CRASH_AT names as "step:n". */
static int crash_at_count(const char* step, int* count) {
    const char* at = getenv("BRELVIA_CRASH_AT");
    const size_t n = strlen(step);
    if (!at || strncmp(at, step, n) != 0 || at[n] != ':') return 0;
    return ++*count == atoi(at + n + 1);
}

int ioctl(int fd, unsigned long req, ...) {
    static int raised;
    va_list ap;
    void* arg;
    int result;
    va_start(ap, req);
    arg = va_arg(ap, void*);
    va_end(ap);
    result = next_ioctl(fd, req, arg);
    if (result == 0 && req == TIOCMBIS && crash_at_count("tiocmbis", &raised)) die();
    return result;
}

int tcsetattr(int fd, int when, const struct termios* tio) {
    static void* next;
    static int changed;
    const int result = ((tcsetattr_fn)next_sym(&next, "tcsetattr"))(fd, when, tio);
    if (result == 0 && isatty(fd) && crash_at_count("tcsetattr", &changed)) die();
    return result;
}
