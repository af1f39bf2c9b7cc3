/* A preloaded stand-in for the modem lines of USB serial adapters, each one pseudo-terminal.
 *
 * Ptys have no RTS or DTR, so TIOCMGET/TIOCMSET/TIOCMBIS/TIOCMBIC fail on them. This library
 * answers those four requests for the devices named by BRELVIA_FAKEMODEM_RDEV (the st_rdev of
 * each adapter's pty slave, in decimal, separated by blanks), keeps the two lines of each
 * adapter per process, and appends one line per event to that adapter's trace: the file named
 * by the word of BRELVIA_FAKEMODEM_TRACE in the same place (paths separated by blanks):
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
 * does, so the test sets the speed the port starts with. An adapter is known by its device
 * number, whatever path it is opened by: the test may show it under another kernel name.
 *
 * Faults: BRELVIA_FAKEMODEM_FAULT may name a control file for each adapter (in the same places,
 * separated by blanks), read again at every request, whose first word switches the adapter's
 * behaviour while the program runs:
 *   nomodem    an adapter without modem control: every line request fails with ENOTTY
 *   unplugged  the adapter is gone: the open fails with ENOENT (its node has vanished), and on
 *              a descriptor opened before, every ioctl and termios request fails with EIO as on
 *              a hung-up terminal
 *   (anything else, or no file: a sound device)
 *
 * Status lines: BRELVIA_FAKEMODEM_STATUS may name a FIFO for each adapter (in the same places),
 * into which the test writes changes of CTS, DSR, DCD and RI, one change a line: words CTS=<0|1>,
 * DSR=, DCD=, RI=, and after=<us>, the time after the previous change at which this one
 * happens (a contact's bounce, timed here rather than by the test's writes). The lines start
 * with CTS, DSR and DCD up and RI down (so, without a FIFO, they always are). TIOCMGET answers
 * the lines as the changes due by then left them; TIOCGICOUNT counts the changes of each line;
 * TIOCMIWAIT waits until one of the lines it names changes, and fails with EIO once the adapter
 * is unplugged, with EINTR when a signal comes. Each change of a line is traced as
 * "<ns> CTS1 RTS=<r> DTR=<d>" (CTS0, DSR1, DSR0, DCD1, DCD0, RI1, RI0). The changes are shared by
 * every descriptor of the adapter (several threads may ask: a lock guards them).
 *
 * Every other call passes through to the next definition (the C library). Trace lines are
 * formatted by hand and written with one write(2) on an O_APPEND descriptor, so they stay
 * whole and are safe from any context. The state is process-wide by nature: it stands for the
 * state of the devices, of which there is one each.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <linux/serial.h>
#include <poll.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "interpose.h"
#include "open_family.h"

enum { MAX_ADAPTERS = 8, PATH_SIZE = 512 };

struct adapter {
    dev_t rdev;
    int lines;    /* TIOCM_RTS | TIOCM_DTR bits */
    int trace_fd; /* -1 until first use, -2 when no trace was asked for */
    char trace[PATH_SIZE];
    char fault[PATH_SIZE];
};

static struct {
    int count; /* adapters named in the environment, -1 before it was read */
    struct adapter adapters[MAX_ADAPTERS];
    unsigned char open_fds[FD_TABLE_SIZE]; /* 1 + the adapter's index, 0 for none */
} fm = {-1, {{0}}, {0}};

typedef int (*tcgetattr_fn)(int, struct termios*);
typedef int (*tcsetattr_fn)(int, int, const struct termios*);
typedef int (*tcflush_fn)(int, int);

/* Word `n` of the blank-separated environment variable `env` into `out` ("" where none). */
static void env_word(const char* env, int n, char* out, size_t size) {
    const char* p = getenv(env);
    size_t len = 0;
    out[0] = '\0';
    if (!p) return;
    for (;; --n) {
        while (*p == ' ') ++p;
        for (len = 0; p[len] && p[len] != ' '; ++len) {
        }
        if (len == 0 || n == 0) break;
        p += len;
    }
    if (len == 0 || len >= size) return;
    memcpy(out, p, len);
    out[len] = '\0';
}

static void load_adapters(void) {
    char word[PATH_SIZE];
    fm.count = 0;
    for (int i = 0; i < MAX_ADAPTERS; ++i) {
        struct adapter* a = &fm.adapters[i];
        char* end = NULL;
        env_word("BRELVIA_FAKEMODEM_RDEV", i, word, sizeof word);
        const unsigned long long v = strtoull(word, &end, 10);
        if (!word[0] || !end || *end != '\0') return;
        a->rdev = (dev_t)v;
        a->trace_fd = -1;
        env_word("BRELVIA_FAKEMODEM_TRACE", i, a->trace, sizeof a->trace);
        env_word("BRELVIA_FAKEMODEM_FAULT", i, a->fault, sizeof a->fault);
        fm.count = i + 1;
    }
}

/* The adapter whose device `fd` is open on, or NULL. */
static struct adapter* adapter_of(int fd) {
    struct stat st;
    if (fm.count < 0) load_adapters();
    if (fd < 0 || fm.count == 0 || fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return NULL;
    for (int i = 0; i < fm.count; ++i)
        if (fm.adapters[i].rdev == st.st_rdev) return &fm.adapters[i];
    return NULL;
}

/* Notes `fd` as a descriptor of adapter `a`. */
static void note_fd(int fd, const struct adapter* a) {
    if (in_fd_table(fd)) fm.open_fds[fd] = (unsigned char)(1 + (a - fm.adapters));
}

static const char* arg_name(int arg) {
    static const char* names[] = {" arg=-", " arg=DTR", " arg=RTS", " arg=RTS+DTR"};
    return names[((arg & TIOCM_RTS) ? 2 : 0) | ((arg & TIOCM_DTR) ? 1 : 0)];
}

/* One event line of adapter `a`: "<ns> <what>[ fd=<fd>][ arg=<lines>] RTS=<r> DTR=<d>[ HUPCL=<h>]";
 * `arg` is -1 for events that are not line requests. */
static void trace(struct adapter* a, const char* what, int fd, int arg, int hupcl) {
    char buf[160];
    char* p = put_num(buf, monotonic_ns());
    *p++ = ' ';
    p = put_str(p, what);
    if (fd >= 0) {
        p = put_str(p, " fd=");
        p = put_num(p, (unsigned long long)fd);
    }
    if (arg >= 0) p = put_str(p, arg_name(arg));
    p = put_str(p, (a->lines & TIOCM_RTS) ? " RTS=1" : " RTS=0");
    p = put_str(p, (a->lines & TIOCM_DTR) ? " DTR=1" : " DTR=0");
    if (hupcl >= 0) p = put_str(p, hupcl ? " HUPCL=1" : " HUPCL=0");
    *p++ = '\n';
    trace_append_to(&a->trace_fd, a->trace, buf, (size_t)(p - buf));
}

enum fault { FAULT_NONE, FAULT_NOMODEM, FAULT_UNPLUGGED };

/* The fault adapter `a`'s control file names now. */
static enum fault current_fault(const struct adapter* a) {
    char word[32];
    if (!control_word_at(a->fault, word, sizeof word)) return FAULT_NONE;
    if (strncmp(word, "nomodem", 7) == 0) return FAULT_NOMODEM;
    if (strncmp(word, "unplugged", 9) == 0) return FAULT_UNPLUGGED;
    return FAULT_NONE;
}

/* A request on an adapter (`a`, NULL for another device) that its current fault refuses: -1
 * with errno set, else 0. */
static int refused(const struct adapter* a, int line_request) {
    enum fault f;
    if (!a) return 0;
    f = current_fault(a);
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

/* After an open: notes a descriptor of an adapter, or fails the open when it is unplugged. */
static int note_open(const char* path, int fd) {
    struct adapter* a = adapter_of(fd);
    (void)path;
    if (!a) return fd;
    if (current_fault(a) == FAULT_UNPLUGGED) {
        next_close(fd);
        errno = ENOENT;
        return -1;
    }
    note_fd(fd, a);
    a->lines = speed_is_zero(fd) ? 0 : TIOCM_RTS | TIOCM_DTR;
    trace(a, "OPEN", fd, -1, -1);
    return fd;
}

/* ---- Status lines (CTS, DSR, DCD, RI) changed by the test through a FIFO. ---- */

enum { STATUS_QUEUE = 64, STATUS_BUF = 512 };

struct status_change {
    int set, clear;         /* TIOCM_* bits */
    unsigned long long due; /* monotonic ns; 0 until the change before it happened */
    unsigned long long after_ns;
};

struct status_lines {
    int loaded;
    int fifo; /* -1: none */
    int lines;
    unsigned long long last_change;
    struct serial_icounter_struct count;
    char buf[STATUS_BUF];
    size_t len;
    struct status_change queue[STATUS_QUEUE];
    int head, tail;
};

static struct status_lines status_of[MAX_ADAPTERS];
static pthread_mutex_t status_lock = PTHREAD_MUTEX_INITIALIZER;

static struct status_lines* status_for(const struct adapter* a) {
    struct status_lines* st = &status_of[a - fm.adapters];
    if (!st->loaded) {
        char path[PATH_SIZE];
        st->loaded = 1;
        st->lines = TIOCM_CTS | TIOCM_DSR | TIOCM_CAR;
        env_word("BRELVIA_FAKEMODEM_STATUS", (int)(a - fm.adapters), path, sizeof path);
        st->fifo = path[0] ? next_open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC, 0) : -1;
    }
    return st;
}

static void status_parse(struct status_lines* st, char* line) {
    static const struct {
        const char* name;
        int bit;
    } names[] = {{"CTS=", TIOCM_CTS}, {"DSR=", TIOCM_DSR}, {"DCD=", TIOCM_CAR}, {"RI=", TIOCM_RNG}};
    struct status_change c = {0, 0, 0, 0};
    char* save = NULL;
    if ((st->tail + 1) % STATUS_QUEUE == st->head) return;
    for (char* w = strtok_r(line, " \t", &save); w; w = strtok_r(NULL, " \t", &save)) {
        if (strncmp(w, "after=", 6) == 0) c.after_ns = strtoull(w + 6, NULL, 10) * 1000ull;
        for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
            const size_t n = strlen(names[i].name);
            if (strncmp(w, names[i].name, n) == 0) {
                if (w[n] == '1')
                    c.set |= names[i].bit;
                else
                    c.clear |= names[i].bit;
            }
        }
    }
    st->queue[st->tail] = c;
    st->tail = (st->tail + 1) % STATUS_QUEUE;
}

/* Takes in what the test has written so far. */
static void status_read(struct status_lines* st) {
    for (;;) {
        ssize_t n;
        char* nl;
        if (st->fifo < 0 || st->len >= sizeof st->buf - 1) return;
        n = next_read(st->fifo, st->buf + st->len, sizeof st->buf - 1 - st->len);
        if (n <= 0) return;
        st->len += (size_t)n;
        while ((nl = memchr(st->buf, '\n', st->len)) != NULL) {
            *nl = '\0';
            status_parse(st, st->buf);
            st->len -= (size_t)(nl + 1 - st->buf);
            memmove(st->buf, nl + 1, st->len);
        }
    }
}

/* Traces each line that changed: "<ns> CTS1 RTS=<r> DTR=<d>" (CTS0, DSR1, DCD0, RI1, ...). */
static void status_trace(struct adapter* a, int before, int after) {
    static const struct {
        const char* up;
        const char* down;
        int bit;
    } names[] = {{"CTS1", "CTS0", TIOCM_CTS},
                 {"DSR1", "DSR0", TIOCM_DSR},
                 {"DCD1", "DCD0", TIOCM_CAR},
                 {"RI1", "RI0", TIOCM_RNG}};
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i)
        if ((before ^ after) & names[i].bit)
            trace(a, (after & names[i].bit) ? names[i].up : names[i].down, -1, -1, -1);
}

static void status_count(struct status_lines* st, int before) {
    const int changed = before ^ st->lines;
    if (changed & TIOCM_CTS) st->count.cts++;
    if (changed & TIOCM_DSR) st->count.dsr++;
    if (changed & TIOCM_CAR) st->count.dcd++;
    if ((changed & TIOCM_RNG) && !(st->lines & TIOCM_RNG)) st->count.rng++; /* trailing edge */
}

/* Applies the changes due by now; returns the ns until the next one is due (0: none waits). */
static unsigned long long status_apply(struct adapter* a, struct status_lines* st) {
    const unsigned long long now = monotonic_ns();
    status_read(st);
    while (st->head != st->tail) {
        struct status_change* c = &st->queue[st->head];
        const int before = st->lines;
        if (!c->due)
            c->due = (c->after_ns && st->last_change ? st->last_change : now) + c->after_ns;
        if (c->due > now) return c->due - now;
        st->lines = (st->lines | c->set) & ~c->clear;
        st->last_change = c->due;
        status_count(st, before);
        status_trace(a, before, st->lines);
        st->head = (st->head + 1) % STATUS_QUEUE;
    }
    return 0;
}

static int status_now(struct adapter* a) {
    int lines;
    pthread_mutex_lock(&status_lock);
    struct status_lines* st = status_for(a);
    status_apply(a, st);
    lines = st->lines;
    pthread_mutex_unlock(&status_lock);
    return lines;
}

static int status_counts(struct adapter* a, struct serial_icounter_struct* out) {
    if (!out) {
        errno = EFAULT;
        return -1;
    }
    pthread_mutex_lock(&status_lock);
    struct status_lines* st = status_for(a);
    status_apply(a, st);
    *out = st->count;
    pthread_mutex_unlock(&status_lock);
    return 0;
}

/* TIOCMIWAIT: until a line of `mask` changes, the adapter is unplugged or a signal comes. */
static int status_wait(struct adapter* a, int mask) {
    const int start = status_now(a);
    for (;;) {
        struct pollfd p;
        unsigned long long wait_ns;
        int lines, fifo;
        pthread_mutex_lock(&status_lock);
        struct status_lines* st = status_for(a);
        wait_ns = status_apply(a, st);
        lines = st->lines;
        fifo = st->fifo;
        pthread_mutex_unlock(&status_lock);
        if ((lines ^ start) & mask) return 0;
        if (current_fault(a) == FAULT_UNPLUGGED) {
            errno = EIO;
            return -1;
        }
        p.fd = fifo;
        p.events = POLLIN;
        p.revents = 0;
        /* The unplug comes through a file: looked at every 20 ms while nothing else happens. */
        int ms = wait_ns ? (int)(wait_ns / 1000000) : 20;
        if (ms > 20) ms = 20;
        if (poll(&p, fifo >= 0 ? 1 : 0, ms) < 0 && errno == EINTR) return -1;
        if (wait_ns && wait_ns < 1000000) {
            struct timespec ts = {0, (long)wait_ns};
            if (nanosleep(&ts, NULL) != 0 && errno == EINTR) return -1;
        }
    }
}

static int modem_ioctl(struct adapter* a, int fd, unsigned long req, int* arg) {
    const int mask = TIOCM_RTS | TIOCM_DTR;
    if (!arg) {
        errno = EFAULT;
        return -1;
    }
    note_fd(fd, a);
    switch (req) {
        case TIOCMGET:
            *arg = a->lines | status_now(a);
            return 0;
        case TIOCMSET:
            a->lines = *arg & mask;
            trace(a, "TIOCMSET", -1, *arg, -1);
            return 0;
        case TIOCMBIS:
            a->lines |= *arg & mask;
            trace(a, "TIOCMBIS", -1, *arg, -1);
            return 0;
        default:
            a->lines &= ~(*arg & mask);
            trace(a, "TIOCMBIC", -1, *arg, -1);
            return 0;
    }
}

int ioctl(int fd, unsigned long req, ...) {
    va_list ap;
    void* arg;
    struct adapter* a = adapter_of(fd);
    va_start(ap, req);
    arg = va_arg(ap, void*);
    va_end(ap);
    const int line_request =
        req == TIOCMGET || req == TIOCMSET || req == TIOCMBIS || req == TIOCMBIC;
    if (refused(a, line_request)) return -1;
    if (line_request && a) return modem_ioctl(a, fd, req, (int*)arg);
    if (a && req == TIOCMIWAIT) return status_wait(a, (int)(long)arg);
    if (a && req == TIOCGICOUNT) return status_counts(a, (struct serial_icounter_struct*)arg);
    return next_ioctl(fd, req, arg);
}

static int next_tcgetattr(int fd, struct termios* tio) {
    static void* next;
    return ((tcgetattr_fn)next_sym(&next, "tcgetattr"))(fd, tio);
}

int tcgetattr(int fd, struct termios* tio) {
    if (refused(adapter_of(fd), 0)) return -1;
    return next_tcgetattr(fd, tio);
}

int tcsetattr(int fd, int when, const struct termios* tio) {
    static void* next;
    struct adapter* a = adapter_of(fd);
    int was_zero, result;
    if (refused(a, 0)) return -1;
    was_zero = a ? speed_is_zero(fd) : -1;
    result = ((tcsetattr_fn)next_sym(&next, "tcsetattr"))(fd, when, tio);
    if (result == 0 && was_zero >= 0 && tio) {
        const int now_zero = cfgetospeed(tio) == B0;
        if (!was_zero && now_zero) {
            a->lines = 0;
            trace(a, "SPEED0", -1, -1, -1);
        } else if (was_zero && !now_zero) {
            a->lines = TIOCM_RTS | TIOCM_DTR;
            trace(a, "SPEEDUP", -1, -1, -1);
        }
    }
    return result;
}

int tcflush(int fd, int queue) {
    static void* next;
    if (refused(adapter_of(fd), 0)) return -1;
    return ((tcflush_fn)next_sym(&next, "tcflush"))(fd, queue);
}

int close(int fd) {
    if (in_fd_table(fd) && fm.open_fds[fd]) {
        struct adapter* a = &fm.adapters[fm.open_fds[fd] - 1];
        struct termios tio;
        int hupcl = next_tcgetattr(fd, &tio) == 0 ? (tio.c_cflag & HUPCL) != 0 : 0;
        fm.open_fds[fd] = 0;
        trace(a, "CLOSE", fd, -1, hupcl);
        if (hupcl) a->lines = 0; /* what the driver does at the last close */
    }
    return next_close(fd);
}
