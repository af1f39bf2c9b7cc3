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
 *   <ns> RECEIVED fd=<n> RTS=<r> DTR=<d>   a descriptor of it came over a Unix socket
 *   <ns> CLOSE fd=<n> RTS=<r> DTR=<d> HUPCL=<0|1> LAST=<0|1>   (the lines before the close)
 *   <ns> EXITCLOSE fd=<n> RTS=<r> DTR=<d> HUPCL=<0|1> LAST=<0|1>   the close the kernel does
 *                                  when a process dies with the port open (killed, crashed)
 *   <ns> UNPLUG RTS=0 DTR=0        the first request that finds the adapter pulled out: its lines
 *                                  have lost their power
 *
 * The lines follow the rules of the kernel's serial drivers, which every program that opens a
 * port meets: the first open raises both lines unless the port's line speed is 0 (they stay as
 * the device has them then); a change of the speed away from 0 raises both, a change to 0
 * drops both; the last close drops both when the settings hold HUPCL, and keeps them where they
 * are otherwise. The speed is the pty's own, which outlives each close as a USB
 * adapter's does, so the test sets the speed the port starts with. An adapter is known by its
 * device number, whatever path it is opened by: the test may show it under another kernel name.
 *
 * The lines and the descriptors open on an adapter are the device's, shared by every process
 * (a file beside the adapter's trace, "<trace>.state", mapped into each): a descriptor passed
 * over a Unix socket (SCM_RIGHTS) is the same device in the process that receives it, and a
 * close is the last only when no other process still holds a descriptor on it. A process that
 * dies closes its descriptors unseen: each one noted is checked in /proc at every close, so a
 * dead program's descriptors count no more, as the kernel's close at its death would have it.
 * That close itself is played too: each descriptor opened or received starts a watcher process
 * of its own, holding only the device and a pipe from the holder, which sees the pipe end at the
 * holder's death and closes the device as the kernel would (the last close drops the lines
 * when HUPCL is set).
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
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "interpose.h"
#include "open_family.h"

enum { MAX_ADAPTERS = 8, PATH_SIZE = 512, MAX_HOLDERS = 32 };

/* What every process shares of one adapter. */
struct device {
    int lines; /* TIOCM_RTS | TIOCM_DTR bits */
    struct {
        pid_t pid; /* 0 for a free slot */
        int fd;
    } holders[MAX_HOLDERS];
};

struct adapter {
    dev_t rdev;
    int lines;    /* TIOCM_RTS | TIOCM_DTR bits: this process's copy of the device's */
    int trace_fd; /* -1 until first use, -2 when no trace was asked for */
    char trace[PATH_SIZE];
    char fault[PATH_SIZE];
    int state_fd;          /* -1 until first use, -2 when there is no shared state */
    struct device* device; /* the shared state, mapped; NULL without one */
    int unplugged;         /* the pull was noticed */
};

static struct {
    int count; /* adapters named in the environment, -1 before it was read */
    struct adapter adapters[MAX_ADAPTERS];
    unsigned char open_fds[FD_TABLE_SIZE]; /* 1 + the adapter's index, 0 for none */
    int watch_fds[FD_TABLE_SIZE];          /* 1 + the pipe to the descriptor's watcher, 0: none */
} fm = {-1, {{0}}, {0}, {0}};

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
        a->state_fd = -1;
        env_word("BRELVIA_FAKEMODEM_TRACE", i, a->trace, sizeof a->trace);
        env_word("BRELVIA_FAKEMODEM_FAULT", i, a->fault, sizeof a->fault);
        fm.count = i + 1;
    }
}

/* The state adapter `a` shares with every process, mapped at first use; NULL without a trace
 * to put it beside. */
static struct device* device_of(struct adapter* a) {
    char path[PATH_SIZE + 8];
    if (a->state_fd == -1) {
        const int saved = errno;
        a->state_fd = -2;
        if (a->trace[0] && strlen(a->trace) + 7 < sizeof path) {
            memcpy(path, a->trace, strlen(a->trace));
            memcpy(path + strlen(a->trace), ".state", 7);
            const int fd = next_open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            void* map = MAP_FAILED;
            if (fd >= 0 && ftruncate(fd, sizeof(struct device)) == 0)
                map = mmap(NULL, sizeof(struct device), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (map != MAP_FAILED) {
                a->state_fd = fd;
                a->device = map;
            } else if (fd >= 0) {
                next_close(fd);
            }
        }
        errno = saved;
    }
    return a->device;
}

/* Takes the shared state for a change, and gives it back. */
static void lock_device(struct adapter* a) {
    if (device_of(a)) (void)!flock(a->state_fd, LOCK_EX);
}

static void unlock_device(struct adapter* a) {
    if (a->device) (void)!flock(a->state_fd, LOCK_UN);
}

/* Whether descriptor `fd` of process `pid` is still open on adapter `a`. */
static int holds(const struct adapter* a, pid_t pid, int fd) {
    char path[64];
    struct stat st;
    snprintf(path, sizeof path, "/proc/%d/fd/%d", (int)pid, fd);
    return stat(path, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == a->rdev;
}

/* Notes (pid, fd) among the holders of `a`'s device, or (`add` 0) takes it out; then forgets
 * every holder that holds it no more. Returns how many others still hold it. Called locked. */
static int note_holder_of(struct adapter* a, pid_t me, int fd, int add) {
    struct device* d = a->device;
    int others = 0, noted = 0;
    if (!d) return 0;
    for (int i = 0; i < MAX_HOLDERS; ++i) {
        if (d->holders[i].pid == me && d->holders[i].fd == fd) {
            if (add)
                noted = 1;
            else
                d->holders[i].pid = 0;
        } else if (d->holders[i].pid != 0) {
            if (holds(a, d->holders[i].pid, d->holders[i].fd))
                ++others;
            else
                d->holders[i].pid = 0;
        }
    }
    for (int i = 0; add && !noted && i < MAX_HOLDERS; ++i)
        if (d->holders[i].pid == 0) {
            d->holders[i].pid = me;
            d->holders[i].fd = fd;
            noted = 1;
        }
    return others;
}

static int note_holder(struct adapter* a, int fd, int add) {
    return note_holder_of(a, getpid(), fd, add);
}

/* The adapter whose device `fd` is open on, or NULL; its lines as the device has them now. */
static struct adapter* adapter_of(int fd) {
    struct stat st;
    if (fm.count < 0) load_adapters();
    if (fd < 0 || fm.count == 0 || fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return NULL;
    for (int i = 0; i < fm.count; ++i) {
        struct adapter* a = &fm.adapters[i];
        if (a->rdev != st.st_rdev) continue;
        if (device_of(a)) a->lines = a->device->lines;
        return a;
    }
    return NULL;
}

/* Notes `fd` as a descriptor of adapter `a`, one of the device's holders; returns how many
 * descriptors of other processes hold it too. */
static int note_fd(int fd, struct adapter* a) {
    int others;
    if (!in_fd_table(fd)) return 0;
    fm.open_fds[fd] = (unsigned char)(1 + (a - fm.adapters));
    lock_device(a);
    others = note_holder(a, fd, 1);
    unlock_device(a);
    return others;
}

static void trace_close(struct adapter* a, const char* what, int fd, int arg, int hupcl, int last);

static void trace(struct adapter* a, const char* what, int fd, int arg, int hupcl) {
    trace_close(a, what, fd, arg, hupcl, -1);
}

static const char* arg_name(int arg) {
    static const char* names[] = {" arg=-", " arg=DTR", " arg=RTS", " arg=RTS+DTR"};
    return names[((arg & TIOCM_RTS) ? 2 : 0) | ((arg & TIOCM_DTR) ? 1 : 0)];
}

/* One event line of adapter `a`: "<ns> <what>[ fd=<fd>][ arg=<lines>] RTS=<r> DTR=<d>[ HUPCL=<h>]
 * [ LAST=<l>]"; `arg` is -1 for events that are not line requests. */
static void trace_close(struct adapter* a, const char* what, int fd, int arg, int hupcl, int last) {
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
    if (last >= 0) p = put_str(p, last ? " LAST=1" : " LAST=0");
    *p++ = '\n';
    trace_append_to(&a->trace_fd, a->trace, buf, (size_t)(p - buf));
}

/* The lines of `a` as this process has just set them, for every process. */
static void store_lines(struct adapter* a) {
    if (device_of(a)) a->device->lines = a->lines;
}

enum fault { FAULT_NONE, FAULT_NOMODEM, FAULT_UNPLUGGED };

/* The fault adapter `a`'s control file names now. The first request that finds it unplugged
 * drops its lines: an adapter without power drives neither. */
static enum fault current_fault(struct adapter* a) {
    char word[32];
    if (!control_word_at(a->fault, word, sizeof word)) word[0] = '\0';
    if (strncmp(word, "unplugged", 9) != 0) {
        a->unplugged = 0;
        return strncmp(word, "nomodem", 7) == 0 ? FAULT_NOMODEM : FAULT_NONE;
    }
    if (!a->unplugged) {
        a->unplugged = 1;
        lock_device(a);
        a->lines = 0;
        store_lines(a);
        trace(a, "UNPLUG", -1, -1, -1);
        unlock_device(a);
    }
    return FAULT_UNPLUGGED;
}

/* A request on an adapter (`a`, NULL for another device) that its current fault refuses: -1
 * with errno set, else 0. */
static int refused(struct adapter* a, int line_request) {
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

static int hupcl_of(int fd) {
    struct termios tio;
    return next_tcgetattr(fd, &tio) == 0 ? (tio.c_cflag & HUPCL) != 0 : 0;
}

/* The watcher of descriptor `fd` of adapter `a` held by process `holder`, in a process of its
 * own (its own session, so that a signal to the holder's group spares it): it waits on a pipe
 * from the holder and keeps nothing else open, so that no channel of the holder outlives it. A
 * byte means the holder closed the port itself; the pipe's end without one means it died, and
 * the kernel's close of its descriptor follows: the last one drops both lines when HUPCL is
 * set, else they stay. Only calls that are safe after a fork of a threaded process are made
 * there. */
static void watch(struct adapter* a, pid_t holder, int fd, int pipe_in) {
    char byte;
    const int keep[4] = {fd, pipe_in, a->trace_fd, a->state_fd};
    for (int i = 0; i < FD_TABLE_SIZE; ++i) {
        int kept = 0;
        for (int k = 0; k < 4; ++k) kept |= keep[k] == i;
        if (!kept) next_close(i);
    }
    for (;;) {
        const ssize_t got = next_read(pipe_in, &byte, 1);
        if (got == 1) _exit(0);
        if (got == 0 || errno != EINTR) break;
    }
    {
        const int hupcl = hupcl_of(fd);
        int last;
        lock_device(a);
        if (a->device) a->lines = a->device->lines;
        last = note_holder_of(a, holder, fd, 0) == 0;
        trace_close(a, "EXITCLOSE", fd, -1, hupcl, last);
        if (hupcl && last) {
            a->lines = 0;
            store_lines(a);
        }
        unlock_device(a);
    }
    _exit(0);
}

static void start_watcher(struct adapter* a, int fd) {
    int p[2];
    pid_t child;
    const pid_t holder = getpid();
    if (!in_fd_table(fd) || pipe2(p, O_CLOEXEC) != 0) return;
    (void)device_of(a);
    child = fork();
    if (child == 0) {
        /* The new session first: the watcher is never in the holder's group, not even for a
         * moment after the open has returned. */
        setsid();
        if (fork() != 0) _exit(0);
        next_close(p[1]);
        watch(a, holder, fd, p[0]);
    }
    if (child > 0) waitpid(child, NULL, 0);
    next_close(p[0]);
    fm.watch_fds[fd] = 1 + p[1];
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
    /* Only the first open raises the lines, and only at a speed other than 0: a port open
     * elsewhere, or at speed 0, keeps them as the device has them. */
    if (note_fd(fd, a) == 0 && !speed_is_zero(fd)) {
        a->lines = TIOCM_RTS | TIOCM_DTR;
        store_lines(a);
    }
    trace(a, "OPEN", fd, -1, -1);
    start_watcher(a, fd);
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
    if (in_fd_table(fd) && !fm.open_fds[fd]) note_fd(fd, a);
    if (req == TIOCMGET) {
        *arg = a->lines | status_now(a);
        return 0;
    }
    /* The change and its trace line under the device's lock: the trace shows the levels in
     * the order every process set them. */
    lock_device(a);
    if (a->device) a->lines = a->device->lines;
    if (req == TIOCMSET)
        a->lines = *arg & mask;
    else if (req == TIOCMBIS)
        a->lines |= *arg & mask;
    else
        a->lines &= ~(*arg & mask);
    store_lines(a);
    trace(a,
          req == TIOCMSET   ? "TIOCMSET"
          : req == TIOCMBIS ? "TIOCMBIS"
                            : "TIOCMBIC",
          -1, *arg, -1);
    unlock_device(a);
    return 0;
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
            store_lines(a);
            trace(a, "SPEED0", -1, -1, -1);
        } else if (was_zero && !now_zero) {
            a->lines = TIOCM_RTS | TIOCM_DTR;
            store_lines(a);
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
        const int hupcl = hupcl_of(fd);
        int last;
        fm.open_fds[fd] = 0;
        lock_device(a);
        if (a->device) a->lines = a->device->lines;
        last = note_holder(a, fd, 0) == 0;
        trace_close(a, "CLOSE", fd, -1, hupcl, last);
        if (hupcl && last) { /* what the driver does at the last close */
            a->lines = 0;
            store_lines(a);
        }
        unlock_device(a);
    }
    if (in_fd_table(fd) && fm.watch_fds[fd]) {
        /* The watcher has nothing left to watch. */
        const int pipe_out = fm.watch_fds[fd] - 1;
        fm.watch_fds[fd] = 0;
        (void)!next_write(pipe_out, "c", 1);
        next_close(pipe_out);
    }
    return next_close(fd);
}

/* A descriptor of an adapter received over a Unix socket is the same device here. */
ssize_t recvmsg(int sock, struct msghdr* msg, int flags) {
    static void* next;
    typedef ssize_t (*recvmsg_fn)(int, struct msghdr*, int);
    const ssize_t got = ((recvmsg_fn)next_sym(&next, "recvmsg"))(sock, msg, flags);
    if (got < 0 || !msg || !msg->msg_control) return got;
    const int saved = errno;
    for (struct cmsghdr* c = CMSG_FIRSTHDR(msg); c; c = CMSG_NXTHDR(msg, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
        const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int fd;
            struct adapter* a;
            memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
            a = adapter_of(fd);
            if (!a) continue;
            note_fd(fd, a);
            lock_device(a);
            if (a->device) a->lines = a->device->lines;
            trace(a, "RECEIVED", fd, -1, -1);
            unlock_device(a);
            start_watcher(a, fd);
        }
    }
    errno = saved;
    return got;
}
