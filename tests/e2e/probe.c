/* A small stand-in for the program, used to check the end-to-end harness on its own: it keys
 * the fake port the way the program does and reports what it sees of the namespace.
 *
 *   probe list            print the /sys/class/tty entries, every /dev node and each link of
 *                         /dev/serial/by-id with where it leads
 *   probe key RTS DTR [NODE]
 *                         open /dev/NODE (ttyBRV0 unless named), set HUPCL and raise both
 *                         lines, then set each line as asked (0/1), print "KEYED", and release
 *                         on SIGTERM: drops DTR then RTS, flushes, closes and exits 0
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

static void print_dir(const char* path, const char* tag, const char* missing) {
    DIR* d = opendir(path);
    struct dirent* e;
    if (!d) {
        printf("%s\n", missing);
        return;
    }
    while ((e = readdir(d)) != NULL)
        if (e->d_name[0] != '.') printf("%s %s\n", tag, e->d_name);
    closedir(d);
}

static void print_links(const char* path) {
    DIR* d = opendir(path);
    struct dirent* e;
    char link[512], target[256];
    if (!d) return;
    while ((e = readdir(d)) != NULL) {
        ssize_t n;
        if (e->d_name[0] == '.') continue;
        snprintf(link, sizeof link, "%s/%s", path, e->d_name);
        n = readlink(link, target, sizeof target - 1);
        if (n < 0) continue;
        target[n] = '\0';
        printf("byid %s %s\n", e->d_name, target);
    }
    closedir(d);
}

static int list(void) {
    print_dir("/sys/class/tty", "entry", "no-sysfs");
    print_dir("/dev", "dev", "no-dev");
    print_links("/dev/serial/by-id");
    return 0;
}

static int set_line(int fd, unsigned long req, int bits) {
    return ioctl(fd, req, &bits);
}

static int key(int rts, int dtr, const char* node) {
    struct termios tio;
    sigset_t set;
    int sig = 0;
    char path[256];
    int fd;
    snprintf(path, sizeof path, "/dev/%s", node);
    fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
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

int main(int argc, char** argv) {
    if (argc >= 2 && strcmp(argv[1], "list") == 0) return list();
    if (argc >= 4 && strcmp(argv[1], "key") == 0)
        return key(argv[2][0] == '1', argv[3][0] == '1', argc >= 5 ? argv[4] : "ttyBRV0");
    fprintf(stderr, "usage: probe list | probe key RTS DTR [NODE]\n");
    return 1;
}
