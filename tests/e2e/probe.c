/* A small stand-in for the program, used to check the end-to-end harness on its own: it keys
 * the fake port the way the program does and reports what it sees of the namespace.
 *
 *   probe list            print the /sys/class/tty entries and which /dev nodes exist
 *   probe key RTS DTR     open /dev/ttyBRV0, set HUPCL and raise both lines, then set each
 *                         line as asked (0/1), print "KEYED", and release on SIGTERM:
 *                         drops DTR then RTS, flushes, closes and exits 0
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

static int list(void) {
    const char *nodes[] = {"/dev/null", "/dev/ttyBRV0", "/dev/ttyS0", "/dev/pts/ptmx"};
    DIR *d = opendir("/sys/class/tty");
    struct dirent *e;
    if (!d) {
        printf("no-sysfs\n");
    } else {
        while ((e = readdir(d)) != NULL)
            if (e->d_name[0] != '.') printf("entry %s\n", e->d_name);
        closedir(d);
    }
    for (size_t i = 0; i < sizeof nodes / sizeof nodes[0]; ++i)
        printf("%s %s\n", nodes[i], access(nodes[i], F_OK) == 0 ? "present" : "absent");
    return 0;
}

static int set_line(int fd, unsigned long req, int bits) { return ioctl(fd, req, &bits); }

static int key(int rts, int dtr) {
    struct termios tio;
    sigset_t set;
    int sig = 0;
    int fd = open("/dev/ttyBRV0", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        perror("open");
        return 2;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        printf("BUSY\n");
        close(fd);
        return 3;
    }
    if (tcgetattr(fd, &tio) != 0) return 4;
    cfmakeraw(&tio);
    tio.c_cflag |= HUPCL | CLOCAL | CREAD;
    if (tcsetattr(fd, TCSANOW, &tio) != 0) return 4;
    if (set_line(fd, TIOCMBIS, TIOCM_RTS | TIOCM_DTR) != 0) return 5;
    if (set_line(fd, rts ? TIOCMBIS : TIOCMBIC, TIOCM_RTS) != 0) return 5;
    if (set_line(fd, dtr ? TIOCMBIS : TIOCMBIC, TIOCM_DTR) != 0) return 5;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigprocmask(SIG_BLOCK, &set, NULL);
    printf("KEYED\n");
    fflush(stdout);
    sigwait(&set, &sig);
    set_line(fd, TIOCMBIC, TIOCM_DTR);
    set_line(fd, TIOCMBIC, TIOCM_RTS);
    tcflush(fd, TCIOFLUSH);
    close(fd);
    return 0;
}

int main(int argc, char **argv) {
    if (argc >= 2 && strcmp(argv[1], "list") == 0) return list();
    if (argc >= 4 && strcmp(argv[1], "key") == 0) return key(argv[2][0] == '1', argv[3][0] == '1');
    fprintf(stderr, "usage: probe list | probe key RTS DTR\n");
    return 1;
}
