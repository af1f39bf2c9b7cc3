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
 *   <ns> EXITCLOSE fd=<n> RTS=<r> DTR=<d> HUPCL=<0|1>   the last close the kernel does when a
 *                                  process dies with the port open (killed, crashed)
 *   <ns> UNPLUG RTS=0 DTR=0        the first request that finds the adapter pulled out: its lines
 *                                  have lost their power
 *
 * The lines follow the rules of the kernel's serial drivers, which every program that opens a
 * port meets: an open raises both lines unless the port's line speed is 0; a change of the
 * speed away from 0 raises both, a change to 0 drops both; the last close drops both when the
 * settings hold HUPCL, and keeps them where they are otherwise. The speed is the pty's own,
 * which outlives each close as a USB adapter's does, so the test sets the speed the port starts
 * with; the lines outlive the close and the process as well, kept in the file "<trace>.lines"
 * beside the trace. A process that dies with the port open closes it in the kernel, unseen by
 * this library: each open starts a watcher process of its own, holding only the device and a
 * pipe from the opener, which sees the pipe end at the death and plays that last close. An
 * adapter is known by its device number, whatever path it is opened by: the test may show it
 * under another kernel name.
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
 * Every other call passes through to the next definition (the C library). Trace lines are
 * formatted by hand and written with one write(2) on an O_APPEND descriptor, so they stay
 * whole and are safe from any context. The state is process-wide by nature: it stands for the
 * state of the devices, of which there is one each.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "interpose.h"
#include "open_family.h"

enum { MAX_ADAPTERS = 8, PATH_SIZE = 512 };

struct adapter {
    dev_t rdev;
    int lines;     /* TIOCM_RTS | TIOCM_DTR bits */
    int trace_fd;  /* -1 until first use, -2 when no trace was asked for */
    int lines_fd;  /* the same for "<trace>.lines" */
    int unplugged; /* the pull was noticed */
    char trace[PATH_SIZE];
    char fault[PATH_SIZE];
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
        a->trace_fd = a->lines_fd = -1;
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

/* The file that keeps adapter `a`'s lines between processes, opened once (-2: none). */
static int lines_file(struct adapter* a) {
    if (a->lines_fd == -1) {
        char path[PATH_SIZE + 8];
        char* p = put_str(path, a->trace);
        put_str(p, ".lines")[0] = '\0';
        a->lines_fd = a->trace[0] ? next_open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644) : -2;
        if (a->lines_fd < 0) a->lines_fd = -2;
    }
    return a->lines_fd;
}

/* The lines the device holds now, as the last process that changed them left them. */
static int stored_lines(struct adapter* a) {
    char c = '0';
    const int fd = lines_file(a);
    if (fd >= 0 && pread(fd, &c, 1, 0) == 1 && c >= '0' && c <= '3')
        return ((c - '0') & 2 ? TIOCM_RTS : 0) | ((c - '0') & 1 ? TIOCM_DTR : 0);
    return a->lines;
}

static void store_lines(struct adapter* a, int lines) {
    const int fd = lines_file(a);
    const char c = (char)('0' + ((lines & TIOCM_RTS) ? 2 : 0) + ((lines & TIOCM_DTR) ? 1 : 0));
    a->lines = lines & (TIOCM_RTS | TIOCM_DTR);
    if (fd >= 0) (void)!pwrite(fd, &c, 1, 0);
}

enum fault { FAULT_NONE, FAULT_NOMODEM, FAULT_UNPLUGGED };

/* The fault adapter `a`'s control file names now. */
static void trace(struct adapter* a, const char* what, int fd, int arg, int hupcl);

static enum fault current_fault(struct adapter* a) {
    char word[32];
    if (!control_word_at(a->fault, word, sizeof word)) word[0] = '\0';
    if (strncmp(word, "unplugged", 9) != 0) {
        a->unplugged = 0;
        return strncmp(word, "nomodem", 7) == 0 ? FAULT_NOMODEM : FAULT_NONE;
    }
    if (!a->unplugged) {
        /* An adapter without power drives neither line. */
        a->unplugged = 1;
        store_lines(a, 0);
        trace(a, "UNPLUG", -1, -1, -1);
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

/* The watcher of descriptor `fd` of adapter `a`, in a process of its own (its own session, so
 * that a signal to the opener's group spares it): it waits on a pipe from the opener and keeps
 * nothing else open, so that no channel of the opener outlives it. A byte means the opener
 * closed the port itself; the pipe's end without one means the opener died, and the kernel's
 * last close of the device follows: both lines drop when HUPCL is set, else they stay. Only
 * calls that are safe after a fork of a threaded process are made there. */
static void watch(struct adapter* a, int fd, int pipe_in) {
    char byte;
    int keep[4] = {fd, pipe_in, a->trace_fd, a->lines_fd};
    for (int i = 0; i < FD_TABLE_SIZE; ++i) {
        int kept = 0;
        for (int k = 0; k < 4; ++k) kept |= keep[k] == i;
        if (!kept) next_close(i);
    }
    if (next_read(pipe_in, &byte, 1) == 1) _exit(0);
    {
        const int hupcl = hupcl_of(fd);
        a->lines = stored_lines(a);
        trace(a, "EXITCLOSE", fd, -1, hupcl);
        if (hupcl) store_lines(a, 0);
    }
    _exit(0);
}

static void start_watcher(struct adapter* a, int fd) {
    int p[2];
    pid_t child;
    if (!in_fd_table(fd) || pipe2(p, O_CLOEXEC) != 0) return;
    (void)lines_file(a);
    child = fork();
    if (child == 0) {
        /* The new session first: the watcher is never in the opener's group, not even for a
         * moment after the open has returned. */
        setsid();
        if (fork() != 0) _exit(0);
        next_close(p[1]);
        watch(a, fd, p[0]);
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
    note_fd(fd, a);
    store_lines(a, speed_is_zero(fd) ? stored_lines(a) : TIOCM_RTS | TIOCM_DTR);
    trace(a, "OPEN", fd, -1, -1);
    start_watcher(a, fd);
    return fd;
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
            *arg = a->lines | TIOCM_CTS | TIOCM_DSR | TIOCM_CAR;
            return 0;
        case TIOCMSET:
            store_lines(a, *arg & mask);
            trace(a, "TIOCMSET", -1, *arg, -1);
            return 0;
        case TIOCMBIS:
            store_lines(a, a->lines | (*arg & mask));
            trace(a, "TIOCMBIS", -1, *arg, -1);
            return 0;
        default:
            store_lines(a, a->lines & ~(*arg & mask));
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
            store_lines(a, 0);
            trace(a, "SPEED0", -1, -1, -1);
        } else if (was_zero && !now_zero) {
            store_lines(a, TIOCM_RTS | TIOCM_DTR);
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
        fm.open_fds[fd] = 0;
        trace(a, "CLOSE", fd, -1, hupcl);
        if (hupcl) store_lines(a, 0); /* what the driver does at the last close */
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
