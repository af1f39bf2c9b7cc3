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
#include <errno.h>
#include <linux/hidraw.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "interpose.h"
#include "open_family.h"

/* The node each descriptor was opened on, "" for other descriptors. */
static char fh_node[FD_TABLE_SIZE][32];

static int trace_fd = -1; /* -1 until first use, -2 when no trace was asked for */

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

static char* put_hex_byte(char* p, unsigned char byte) {
    static const char digits[] = "0123456789abcdef";
    *p++ = digits[byte >> 4];
    *p++ = digits[byte & 0xf];
    return p;
}

/* One event line: "<ns> <what> <node>[ <byte in hex>...]". */
static void trace(const char* what, const char* node, const unsigned char* bytes, size_t n) {
    char buf[256];
    char* p = put_num(buf, monotonic_ns());
    *p++ = ' ';
    p = put_str(p, what);
    *p++ = ' ';
    p = put_str(p, node);
    for (size_t i = 0; i < n && (size_t)(p - buf) < sizeof buf - 4; i++) {
        *p++ = ' ';
        p = put_hex_byte(p, bytes[i]);
    }
    *p++ = '\n';
    trace_append(&trace_fd, "BRELVIA_FAKEHID_TRACE", buf, (size_t)(p - buf));
}

enum fault { FAULT_NONE, FAULT_UNPLUGGED, FAULT_EIO };

/* The fault the control file names now. */
static enum fault current_fault(void) {
    char word[32];
    if (!control_word("BRELVIA_FAKEHID_FAULT", word, sizeof word)) return FAULT_NONE;
    if (strncmp(word, "unplugged", 9) == 0) return FAULT_UNPLUGGED;
    if (strncmp(word, "eio", 3) == 0) return FAULT_EIO;
    return FAULT_NONE;
}

static const char* fake_node(int fd) {
    return (in_fd_table(fd) && fh_node[fd][0]) ? fh_node[fd] : NULL;
}

/* After an open of `path`: takes over the descriptor when the path is a fake node. */
static int note_open(const char* path, int fd) {
    const char* node;
    unsigned v, p;
    if (!path || strncmp(path, "/dev/", 5) != 0) return fd;
    node = path + 5;
    if (strlen(node) >= sizeof fh_node[0] || !node_ids(node, &v, &p)) return fd;
    if (current_fault() == FAULT_UNPLUGGED) {
        if (fd >= 0) next_close(fd);
        errno = ENOENT;
        return -1;
    }
    if (!in_fd_table(fd)) return fd;
    strcpy(fh_node[fd], node);
    trace("OPEN", node, NULL, 0);
    return fd;
}

ssize_t write(int fd, const void* buf, size_t n) {
    const char* node = fake_node(fd);
    enum fault f;
    if (!node) return next_write(fd, buf, n);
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
    return next_ioctl(fd, req, arg);
}

int close(int fd) {
    const char* node = fake_node(fd);
    if (node) {
        trace("CLOSE", node, NULL, 0);
        fh_node[fd][0] = '\0';
    }
    return next_close(fd);
}
