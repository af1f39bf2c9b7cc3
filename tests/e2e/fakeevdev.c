/* A preloaded stand-in for the kernel's input devices.
 *
 * The test makes FIFOs named event<N> in a folder that the fake-port namespace shows as
 * /dev/input, and writes struct input_event records into them. A description of each device
 * lies in the folder named by BRELVIA_FAKEEVDEV_DIR, in a text file of the same name:
 *
 *   name <device name>
 *   id <bustype> <vendor> <product> <version>
 *   key <code>...      keys and buttons the device has
 *   led <code>...      LEDs it has
 *   rel <code>...      relative axes it has
 *   down <code>...     keys down when it is opened
 *   lit <code>...      LEDs lit when it is opened
 *
 * For a descriptor opened on /dev/input/event<N>, this library answers the evdev ioctls from
 * the description and from the events read so far (name, id, event bits, key and LED state,
 * properties, absolute axes, clock, event mask) and turns the end of the FIFO (the test closed
 * it: the device was unplugged) into ENODEV, as the kernel does. A grab is refused and noted in
 * $BRELVIA_FAKEEVDEV_DIR/grabs. Every other call passes through to the next definition.
 */
#define _GNU_SOURCE
#include <errno.h>
#include <linux/input.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "interpose.h"
#include "open_family.h"

#define FE_BYTES(bits) (((bits) + 7) / 8)

struct fake_dev {
    char name[128];
    char node[32];
    struct input_id id;
    unsigned char types[FE_BYTES(EV_CNT)];
    unsigned char keybits[FE_BYTES(KEY_CNT)];
    unsigned char ledbits[FE_BYTES(LED_CNT)];
    unsigned char relbits[FE_BYTES(REL_CNT)];
    unsigned char keys[FE_BYTES(KEY_CNT)];
    unsigned char leds[FE_BYTES(LED_CNT)];
};

static struct fake_dev* devs[FD_TABLE_SIZE];

static void set_bit(unsigned char* bits, unsigned n, unsigned max, int on) {
    if (n >= max) return;
    if (on)
        bits[n / 8] |= (unsigned char)(1u << (n % 8));
    else
        bits[n / 8] &= (unsigned char)~(1u << (n % 8));
}

static void read_codes(char* rest, unsigned char* bits, unsigned max) {
    char* save = NULL;
    for (char* tok = strtok_r(rest, " \t\n", &save); tok; tok = strtok_r(NULL, " \t\n", &save))
        set_bit(bits, (unsigned)strtoul(tok, NULL, 0), max, 1);
}

static struct fake_dev* load(const char* node) {
    const char* dir = getenv("BRELVIA_FAKEEVDEV_DIR");
    char path[512], line[1024];
    FILE* f;
    struct fake_dev* d;
    if (!dir) return NULL;
    snprintf(path, sizeof path, "%s/%s", dir, node);
    f = fopen(path, "re");
    if (!f) return NULL;
    d = calloc(1, sizeof *d);
    snprintf(d->node, sizeof d->node, "%s", node);
    set_bit(d->types, EV_SYN, EV_CNT, 1);
    while (fgets(line, sizeof line, f)) {
        char* rest = strchr(line, ' ');
        if (!rest) continue;
        *rest++ = '\0';
        if (!strcmp(line, "name")) {
            rest[strcspn(rest, "\n")] = '\0';
            snprintf(d->name, sizeof d->name, "%s", rest);
        } else if (!strcmp(line, "id")) {
            unsigned b = 0, v = 0, p = 0, r = 0;
            sscanf(rest, "%x %x %x %x", &b, &v, &p, &r);
            d->id.bustype = (unsigned short)b;
            d->id.vendor = (unsigned short)v;
            d->id.product = (unsigned short)p;
            d->id.version = (unsigned short)r;
        } else if (!strcmp(line, "key")) {
            read_codes(rest, d->keybits, KEY_CNT);
            set_bit(d->types, EV_KEY, EV_CNT, 1);
        } else if (!strcmp(line, "led")) {
            read_codes(rest, d->ledbits, LED_CNT);
            set_bit(d->types, EV_LED, EV_CNT, 1);
        } else if (!strcmp(line, "rel")) {
            read_codes(rest, d->relbits, REL_CNT);
            set_bit(d->types, EV_REL, EV_CNT, 1);
        } else if (!strcmp(line, "down")) {
            read_codes(rest, d->keys, KEY_CNT);
        } else if (!strcmp(line, "lit")) {
            read_codes(rest, d->leds, LED_CNT);
        }
    }
    fclose(f);
    return d;
}

static int note_open(const char* path, int fd) {
    struct stat st;
    if (!in_fd_table(fd) || !path) return fd;
    if (strncmp(path, "/dev/input/event", 16) != 0) return fd;
    if (fstat(fd, &st) != 0 || !S_ISFIFO(st.st_mode)) return fd;
    free(devs[fd]);
    devs[fd] = load(path + 11);
    return fd;
}

static int copy_out(void* arg, const void* src, size_t have, size_t room) {
    size_t n = have < room ? have : room;
    memset(arg, 0, room);
    memcpy(arg, src, n);
    return (int)n;
}

static void note_grab(const struct fake_dev* d) {
    const char* dir = getenv("BRELVIA_FAKEEVDEV_DIR");
    char path[512], line[64];
    int fd, len;
    if (!dir) return;
    snprintf(path, sizeof path, "%s/grabs", dir);
    fd = next_open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    len = snprintf(line, sizeof line, "%s\n", d->node);
    (void)!next_write(fd, line, (size_t)len);
    next_close(fd);
}

static int evdev_ioctl(struct fake_dev* d, unsigned long req, void* arg) {
    const unsigned nr = _IOC_NR(req);
    const size_t size = _IOC_SIZE(req);
    const unsigned bits = _IOC_NR(EVIOCGBIT(0, 0)), abs = _IOC_NR(EVIOCGABS(0));
    if (nr >= bits && nr < bits + EV_CNT && _IOC_DIR(req) == _IOC_READ) {
        switch (nr - bits) {
            case 0:
                return copy_out(arg, d->types, sizeof d->types, size);
            case EV_KEY:
                return copy_out(arg, d->keybits, sizeof d->keybits, size);
            case EV_LED:
                return copy_out(arg, d->ledbits, sizeof d->ledbits, size);
            case EV_REL:
                return copy_out(arg, d->relbits, sizeof d->relbits, size);
            default:
                memset(arg, 0, size);
                return (int)size;
        }
    }
    if (nr >= abs && nr < abs + ABS_CNT && _IOC_DIR(req) == _IOC_READ) {
        memset(arg, 0, sizeof(struct input_absinfo));
        return 0;
    }
    switch (nr) {
        case _IOC_NR(EVIOCGVERSION):
            *(int*)arg = EV_VERSION;
            return 0;
        case _IOC_NR(EVIOCGID):
            memcpy(arg, &d->id, sizeof d->id);
            return 0;
        case _IOC_NR(EVIOCGNAME(0)):
            return copy_out(arg, d->name, strlen(d->name) + 1, size);
        case _IOC_NR(EVIOCGPHYS(0)):
        case _IOC_NR(EVIOCGUNIQ(0)):
            errno = ENOENT; /* the device has neither */
            return -1;
        case _IOC_NR(EVIOCGPROP(0)):
        case _IOC_NR(EVIOCGSND(0)):
        case _IOC_NR(EVIOCGSW(0)):
            memset(arg, 0, size);
            return (int)size;
        case _IOC_NR(EVIOCGKEY(0)):
            return copy_out(arg, d->keys, sizeof d->keys, size);
        case _IOC_NR(EVIOCGLED(0)):
            return copy_out(arg, d->leds, sizeof d->leds, size);
        case _IOC_NR(EVIOCGEFFECTS):
            *(int*)arg = 0;
            return 0;
        case _IOC_NR(EVIOCGRAB):
            note_grab(d);
            errno = EBUSY;
            return -1;
        case _IOC_NR(EVIOCSMASK):
        case _IOC_NR(EVIOCSCLOCKID):
            return 0;
        default:
            errno = EINVAL;
            return -1;
    }
}

int ioctl(int fd, unsigned long req, ...) {
    va_list ap;
    void* arg;
    va_start(ap, req);
    arg = va_arg(ap, void*);
    va_end(ap);
    if (in_fd_table(fd) && devs[fd] && _IOC_TYPE(req) == 'E')
        return evdev_ioctl(devs[fd], req, arg);
    return next_ioctl(fd, req, arg);
}

ssize_t read(int fd, void* buf, size_t count) {
    ssize_t n = next_read(fd, buf, count);
    struct fake_dev* d = in_fd_table(fd) ? devs[fd] : NULL;
    if (!d) return n;
    if (n == 0) {
        errno = ENODEV; /* the writer went away: the device was unplugged */
        return -1;
    }
    for (ssize_t at = 0; at + (ssize_t)sizeof(struct input_event) <= n;
         at += (ssize_t)sizeof(struct input_event)) {
        const struct input_event* ev = (const struct input_event*)((char*)buf + at);
        if (ev->type == EV_KEY) set_bit(d->keys, ev->code, KEY_CNT, ev->value != 0);
        if (ev->type == EV_LED) set_bit(d->leds, ev->code, LED_CNT, ev->value != 0);
    }
    return n;
}

int close(int fd) {
    if (in_fd_table(fd) && devs[fd]) {
        free(devs[fd]);
        devs[fd] = NULL;
    }
    return next_close(fd);
}
