/* A preloaded stand-in for the hidraw nodes of USB sound interfaces.
 *
 * In the fake-port namespace each /dev/hidrawN is a harmless character device (a bind mount of
 * /dev/null). This library takes over a descriptor opened on one of the nodes named in
 * BRELVIA_FAKEHID_NODES ("hidraw0=0d8c:013c hidraw1=046d:c52b"): HIDIOCGRAWINFO answers the
 * node's USB ids, and every write is recorded instead of reaching /dev/null. One line per event
 * goes to the file named by BRELVIA_FAKEHID_TRACE:
 *
 *   <CLOCK_MONOTONIC ns> OPEN hidraw0
 *   <ns> WRITE hidraw0 00 00 04 04 00
 *   <ns> CLOSE hidraw0
 *
 * A write of fewer than 5 bytes fails with EPIPE, as on the real chips.
 *
 * Faults: BRELVIA_FAKEHID_FAULT may name a control file, read again at every request, whose
 * first word switches the interfaces' behaviour while the program runs:
 *   unplugged  gone: an open fails with ENOENT; on a descriptor opened before, HIDIOCGRAWINFO
 *              and writes fail with ENODEV, as the kernel answers for a removed device
 *   eio        the USB transfer fails: writes fail with EIO (the device is still there)
 *   (anything else, or no file: the interfaces work)
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#define FH_MAX_FDS 4096

/* The node each descriptor was opened on, "" for other descriptors. */
static char fh_node[FH_MAX_FDS][32];

typedef int (*open_fn)(const char*, int, ...);
typedef int (*openat_fn)(int, const char*, int, ...);
typedef int (*ioctl_fn)(int, unsigned long, ...);
typedef int (*close_fn)(int);
typedef ssize_t (*write_fn)(int, const void*, size_t);

static void* next_sym(const char* name) {
    return dlsym(RTLD_NEXT, name);
}

static ssize_t real_write(int fd, const void* buf, size_t n) {
    static write_fn fn;
    if (!fn) fn = (write_fn)next_sym("write");
    return fn(fd, buf, n);
}

static int real_close(int fd) {
    static close_fn fn;
    if (!fn) fn = (close_fn)next_sym("close");
    return fn(fd);
}

/* The ids of `node` from BRELVIA_FAKEHID_NODES; 0 when the node is not a fake one. */
static int node_ids(const char* node, unsigned* vendor, unsigned* product) {
    const char* list = getenv("BRELVIA_FAKEHID_NODES");
    size_t len = strlen(node);
    while (list && *list) {
        while (*list == ' ') list++;
        if (strncmp(list, node, len) == 0 && list[len] == '=')
            return sscanf(list + len + 1, "%x:%x", vendor, product) == 2;
        list = strchr(list, ' ');
    }
    return 0;
}

static void trace(const char* what, const char* node, const unsigned char* bytes, size_t n) {
    static int out = -1;
    char buf[256];
    struct timespec ts;
    int saved = errno, len;
    size_t i;
    if (out == -1) {
        static open_fn real_open;
        const char* path = getenv("BRELVIA_FAKEHID_TRACE");
        if (!real_open) real_open = (open_fn)next_sym("open");
        out =
            (path && *path) ? real_open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644) : -2;
        if (out < 0) out = -2;
    }
    if (out < 0) {
        errno = saved;
        return;
    }
    clock_gettime(CLOCK_MONOTONIC, &ts);
    len = snprintf(buf, sizeof buf, "%llu %s %s",
                   (unsigned long long)ts.tv_sec * 1000000000ULL + (unsigned long long)ts.tv_nsec,
                   what, node);
    for (i = 0; i < n && len < (int)sizeof buf - 4; i++)
        len += snprintf(buf + len, sizeof buf - (size_t)len, " %02x", bytes[i]);
    buf[len++] = '\n';
    (void)!real_write(out, buf, (size_t)len);
    errno = saved;
}

enum fault { FAULT_NONE, FAULT_UNPLUGGED, FAULT_EIO };

static enum fault current_fault(void) {
    static open_fn real_open;
    const char* path = getenv("BRELVIA_FAKEHID_FAULT");
    char word[32] = {0};
    int fd, saved = errno;
    ssize_t n;
    if (!path || !*path) return FAULT_NONE;
    if (!real_open) real_open = (open_fn)next_sym("open");
    fd = real_open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        errno = saved;
        return FAULT_NONE;
    }
    n = read(fd, word, sizeof word - 1);
    real_close(fd);
    errno = saved;
    if (n <= 0) return FAULT_NONE;
    if (strncmp(word, "unplugged", 9) == 0) return FAULT_UNPLUGGED;
    if (strncmp(word, "eio", 3) == 0) return FAULT_EIO;
    return FAULT_NONE;
}

static const char* fake_node(int fd) {
    return (fd >= 0 && fd < FH_MAX_FDS && fh_node[fd][0]) ? fh_node[fd] : NULL;
}

/* After an open of `path`: takes over the descriptor when the path is a fake node. */
static int note_open(const char* path, int fd) {
    const char* node;
    unsigned v, p;
    if (!path || strncmp(path, "/dev/", 5) != 0) return fd;
    node = path + 5;
    if (strlen(node) >= sizeof fh_node[0] || !node_ids(node, &v, &p)) return fd;
    if (current_fault() == FAULT_UNPLUGGED) {
        if (fd >= 0) real_close(fd);
        errno = ENOENT;
        return -1;
    }
    if (fd < 0 || fd >= FH_MAX_FDS) return fd;
    strcpy(fh_node[fd], node);
    trace("OPEN", node, NULL, 0);
    return fd;
}

ssize_t write(int fd, const void* buf, size_t n) {
    const char* node = fake_node(fd);
    enum fault f;
    if (!node) return real_write(fd, buf, n);
    f = current_fault();
    if (f != FAULT_NONE) {
        errno = f == FAULT_UNPLUGGED ? ENODEV : EIO;
        return -1;
    }
    if (n < 5) {
        errno = EPIPE;
        return -1;
    }
    trace("WRITE", node, (const unsigned char*)buf, n);
    return (ssize_t)n;
}

int ioctl(int fd, unsigned long req, ...) {
    static ioctl_fn next;
    const char* node = fake_node(fd);
    va_list ap;
    void* arg;
    va_start(ap, req);
    arg = va_arg(ap, void*);
    va_end(ap);
    if (node && req == HIDIOCGRAWINFO) {
        struct hidraw_devinfo* info = arg;
        unsigned v = 0, p = 0;
        if (current_fault() == FAULT_UNPLUGGED) {
            errno = ENODEV;
            return -1;
        }
        node_ids(node, &v, &p);
        info->bustype = 3; /* BUS_USB */
        info->vendor = (__s16)v;
        info->product = (__s16)p;
        return 0;
    }
    if (!next) next = (ioctl_fn)next_sym("ioctl");
    return next(fd, req, arg);
}

int close(int fd) {
    const char* node = fake_node(fd);
    if (node) {
        trace("CLOSE", node, NULL, 0);
        fh_node[fd][0] = '\0';
    }
    return real_close(fd);
}

static mode_t mode_arg(int flags, va_list ap) {
    return (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(ap, int) : 0;
}

int open(const char* path, int flags, ...) {
    static open_fn next;
    va_list ap;
    mode_t mode;
    va_start(ap, flags);
    mode = mode_arg(flags, ap);
    va_end(ap);
    if (!next) next = (open_fn)next_sym("open");
    return note_open(path, next(path, flags, mode));
}

int open64(const char* path, int flags, ...) {
    static open_fn next;
    va_list ap;
    mode_t mode;
    va_start(ap, flags);
    mode = mode_arg(flags, ap);
    va_end(ap);
    if (!next) next = (open_fn)next_sym("open64");
    return note_open(path, next(path, flags, mode));
}

int openat(int dir, const char* path, int flags, ...) {
    static openat_fn next;
    va_list ap;
    mode_t mode;
    va_start(ap, flags);
    mode = mode_arg(flags, ap);
    va_end(ap);
    if (!next) next = (openat_fn)next_sym("openat");
    return note_open(path, next(dir, path, flags, mode));
}

int __open_2(const char* path, int flags) {
    return open(path, flags);
}

int __open64_2(const char* path, int flags) {
    return open64(path, flags);
}
