/* A preloaded stand-in for the modem lines of one pseudo-terminal.
 *
 * Ptys have no RTS or DTR, so TIOCMGET/TIOCMSET/TIOCMBIS/TIOCMBIC fail on them. This library
 * answers those four requests for the one device named by BRELVIA_FAKEMODEM_RDEV (the st_rdev
 * of the pty slave, in decimal), keeps the two lines per process, and appends one line per
 * event to the file named by BRELVIA_FAKEMODEM_TRACE:
 *
 *   <CLOCK_MONOTONIC ns> OPEN fd=<n> RTS=<r> DTR=<d>
 *   <ns> TIOCMBIS arg=<RTS+DTR|RTS|DTR|-> RTS=<0|1> DTR=<0|1>   (also TIOCMBIC, TIOCMSET)
 *
 * "arg" names the lines in the request's argument; RTS= and DTR= give the lines after it.
 *   <ns> SPEED0 RTS=0 DTR=0        a tcsetattr changed the line speed to 0
 *   <ns> SPEEDUP RTS=1 DTR=1       a tcsetattr changed it from 0 to another
 *   <ns> CLOSE fd=<n> RTS=<r> DTR=<d> HUPCL=<0|1>
 *
 * The lines follow the rules of the kernel's serial drivers, which every program that opens a
 * port meets: an open raises both lines unless the port's line speed is 0; a change of the
 * speed away from 0 raises both, a change to 0 drops both; the last close drops both when the
 * settings hold HUPCL. The speed is the pty's own, which outlives each close as a USB adapter's
 * does, so the test sets the speed the port starts with.
 *
 * Faults: BRELVIA_FAKEMODEM_FAULT may name a control file, read again at every request, whose
 * first word switches the device's behaviour while the program runs:
 *   nomodem    an adapter without modem control: every line request fails with ENOTTY
 *   unplugged  the adapter is gone: the open fails with ENOENT (its node has vanished), and on
 *              a descriptor opened before, every ioctl and termios request fails with EIO as on
 *              a hung-up terminal
 *   (anything else, or no file: a sound device)
 *
 * Every other call passes through to the next definition (the C library). Trace lines are
 * formatted by hand and written with one write(2) on an O_APPEND descriptor, so they stay
 * whole and are safe from any context. The state is process-wide by nature: it stands for the
 * state of the device, of which there is one.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "interpose.h"
#include "open_family.h"

static struct {
    int lines;     /* TIOCM_RTS | TIOCM_DTR bits */
    int trace_fd;  /* -1 until first use, -2 when no trace was asked for */
    int have_rdev; /* -1 unknown, 0 none, 1 rdev valid */
    dev_t rdev;
    unsigned char open_fds[FD_TABLE_SIZE];
} fm = {0, -1, -1, 0, {0}};

typedef int (*tcgetattr_fn)(int, struct termios*);
typedef int (*tcsetattr_fn)(int, int, const struct termios*);
typedef int (*tcflush_fn)(int, int);

static int fake_rdev(dev_t* out) {
    if (fm.have_rdev < 0) {
        const char* s = getenv("BRELVIA_FAKEMODEM_RDEV");
        char* end = NULL;
        unsigned long long v = s ? strtoull(s, &end, 10) : 0;
        fm.have_rdev = (s && *s && end && *end == '\0') ? 1 : 0;
        fm.rdev = (dev_t)v;
    }
    *out = fm.rdev;
    return fm.have_rdev == 1;
}

static int is_fake_port(int fd) {
    dev_t want;
    struct stat st;
    if (fd < 0 || !fake_rdev(&want)) return 0;
    if (fstat(fd, &st) != 0) return 0;
    return S_ISCHR(st.st_mode) && st.st_rdev == want;
}

static const char* arg_name(int arg) {
    static const char* names[] = {" arg=-", " arg=DTR", " arg=RTS", " arg=RTS+DTR"};
    return names[((arg & TIOCM_RTS) ? 2 : 0) | ((arg & TIOCM_DTR) ? 1 : 0)];
}

/* One event line: "<ns> <what>[ fd=<fd>][ arg=<lines>] RTS=<r> DTR=<d>[ HUPCL=<h>]";
 * `arg` is -1 for events that are not line requests. */
static void trace(const char* what, int fd, int arg, int hupcl) {
    char buf[160];
    char* p = put_num(buf, monotonic_ns());
    *p++ = ' ';
    p = put_str(p, what);
    if (fd >= 0) {
        p = put_str(p, " fd=");
        p = put_num(p, (unsigned long long)fd);
    }
    if (arg >= 0) p = put_str(p, arg_name(arg));
    p = put_str(p, (fm.lines & TIOCM_RTS) ? " RTS=1" : " RTS=0");
    p = put_str(p, (fm.lines & TIOCM_DTR) ? " DTR=1" : " DTR=0");
    if (hupcl >= 0) p = put_str(p, hupcl ? " HUPCL=1" : " HUPCL=0");
    *p++ = '\n';
    trace_append(&fm.trace_fd, "BRELVIA_FAKEMODEM_TRACE", buf, (size_t)(p - buf));
}

enum fault { FAULT_NONE, FAULT_NOMODEM, FAULT_UNPLUGGED };

/* The fault the control file names now. */
static enum fault current_fault(void) {
    char word[32];
    if (!control_word("BRELVIA_FAKEMODEM_FAULT", word, sizeof word)) return FAULT_NONE;
    if (strncmp(word, "nomodem", 7) == 0) return FAULT_NOMODEM;
    if (strncmp(word, "unplugged", 9) == 0) return FAULT_UNPLUGGED;
    return FAULT_NONE;
}

/* A request on the fake port that the current fault refuses: -1 with errno set, else 0. */
static int refused(int fd, int line_request) {
    enum fault f;
    if (!is_fake_port(fd)) return 0;
    f = current_fault();
    if (f == FAULT_UNPLUGGED) {
        errno = EIO;
        return -1;
    }
    if (f == FAULT_NOMODEM && line_request) {
        errno = ENOTTY;
        return -1;
    }
    return 0;
}

static int next_tcgetattr(int fd, struct termios* tio);

/* Whether the port's line speed is 0 now (a speed that cannot be read counts as not 0). */
static int speed_is_zero(int fd) {
    struct termios tio;
    return next_tcgetattr(fd, &tio) == 0 && cfgetospeed(&tio) == B0;
}

/* After an open: notes a descriptor of the fake port, or fails the open when it is unplugged.
 * The port is known by its device number, whatever path it was opened by. */
static int note_open(const char* path, int fd) {
    (void)path;
    if (fd < 0 || !is_fake_port(fd)) return fd;
    if (current_fault() == FAULT_UNPLUGGED) {
        next_close(fd);
        errno = ENOENT;
        return -1;
    }
    if (in_fd_table(fd)) fm.open_fds[fd] = 1;
    fm.lines = speed_is_zero(fd) ? 0 : TIOCM_RTS | TIOCM_DTR;
    trace("OPEN", fd, -1, -1);
    return fd;
}

static int modem_ioctl(int fd, unsigned long req, int* arg) {
    const int mask = TIOCM_RTS | TIOCM_DTR;
    if (!arg) {
        errno = EFAULT;
        return -1;
    }
    if (in_fd_table(fd)) fm.open_fds[fd] = 1;
    switch (req) {
        case TIOCMGET:
            *arg = fm.lines | TIOCM_CTS | TIOCM_DSR | TIOCM_CAR;
            return 0;
        case TIOCMSET:
            fm.lines = *arg & mask;
            trace("TIOCMSET", -1, *arg, -1);
            return 0;
        case TIOCMBIS:
            fm.lines |= *arg & mask;
            trace("TIOCMBIS", -1, *arg, -1);
            return 0;
        default:
            fm.lines &= ~(*arg & mask);
            trace("TIOCMBIC", -1, *arg, -1);
            return 0;
    }
}

int ioctl(int fd, unsigned long req, ...) {
    va_list ap;
    void* arg;
    va_start(ap, req);
    arg = va_arg(ap, void*);
    va_end(ap);
    const int line_request =
        req == TIOCMGET || req == TIOCMSET || req == TIOCMBIS || req == TIOCMBIC;
    if (refused(fd, line_request)) return -1;
    if (line_request && is_fake_port(fd)) return modem_ioctl(fd, req, (int*)arg);
    return next_ioctl(fd, req, arg);
}

static int next_tcgetattr(int fd, struct termios* tio) {
    static void* next;
    return ((tcgetattr_fn)next_sym(&next, "tcgetattr"))(fd, tio);
}

int tcgetattr(int fd, struct termios* tio) {
    if (refused(fd, 0)) return -1;
    return next_tcgetattr(fd, tio);
}

int tcsetattr(int fd, int when, const struct termios* tio) {
    static void* next;
    int was_zero, result;
    if (refused(fd, 0)) return -1;
    was_zero = is_fake_port(fd) ? speed_is_zero(fd) : -1;
    result = ((tcsetattr_fn)next_sym(&next, "tcsetattr"))(fd, when, tio);
    if (result == 0 && was_zero >= 0 && tio) {
        const int now_zero = cfgetospeed(tio) == B0;
        if (!was_zero && now_zero) {
            fm.lines = 0;
            trace("SPEED0", -1, -1, -1);
        } else if (was_zero && !now_zero) {
            fm.lines = TIOCM_RTS | TIOCM_DTR;
            trace("SPEEDUP", -1, -1, -1);
        }
    }
    return result;
}

int tcflush(int fd, int queue) {
    static void* next;
    if (refused(fd, 0)) return -1;
    return ((tcflush_fn)next_sym(&next, "tcflush"))(fd, queue);
}

int close(int fd) {
    if (in_fd_table(fd) && fm.open_fds[fd]) {
        struct termios tio;
        int hupcl = next_tcgetattr(fd, &tio) == 0 ? (tio.c_cflag & HUPCL) != 0 : 0;
        fm.open_fds[fd] = 0;
        trace("CLOSE", fd, -1, hupcl);
        if (hupcl) fm.lines = 0; /* what the driver does at the last close */
    }
    return next_close(fd);
}
