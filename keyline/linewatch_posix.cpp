#include "keyline/linewatch_posix.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <linux/serial.h>
#include <cerrno>
#include <csignal>
#include <ctime>

#include "keyline/commapi.h"

namespace brelvia {

namespace {

// Wakes the watch's thread out of TIOCMIWAIT and its sleeps when it is to stop.
int WakeSignal() {
    return SIGRTMIN + 5;
}

void NoAction(int) {}

void InstallWake() {
    struct sigaction sa {};
    sa.sa_handler = NoAction;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: the waits end with EINTR
    sigaction(WakeSignal(), &sa, nullptr);
}

int64_t NowUs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

int TiocmBit(TStatusLine line) {
    switch (line) {
        case TStatusLine::Cts:
            return TIOCM_CTS;
        case TStatusLine::Dsr:
            return TIOCM_DSR;
        case TStatusLine::Dcd:
            return TIOCM_CAR;
        case TStatusLine::Ri:
            return TIOCM_RNG;
    }
    return 0;
}

// The line's level as a modem status (MS_* bits); false once the port has gone.
bool ReadStatus(int fd, TStatusLine line, uint32_t& status) {
    int bits = 0;
    if (ioctl(fd, TIOCMGET, &bits) != 0) return false;
    status = (bits & TiocmBit(line)) ? StatusBit(line) : 0;
    return true;
}

// The changes the port has counted on `line`.
int Count(int fd, TStatusLine line) {
    serial_icounter_struct c{};
    if (ioctl(fd, TIOCGICOUNT, &c) != 0) return -1;
    switch (line) {
        case TStatusLine::Cts:
            return c.cts;
        case TStatusLine::Dsr:
            return c.dsr;
        case TStatusLine::Dcd:
            return c.dcd;
        case TStatusLine::Ri:
            return c.rng;
    }
    return -1;
}

// The line settings of a watched port: no hang-up when DCD drops (the switch may be on it),
// the lines dropped at the last close. A port that does not key is left at speed 0, which
// drops RTS and DTR, unless they power the switch; a port that keys keeps its lines, except
// those the kernel raised at this very open (its speed was not 0).
void Configure(int fd, const TFootSwitchSpec& setup, bool keys) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) return;
    const bool raisedAtOpen = cfgetospeed(&tio) != B0;
    tio.c_cflag |= CLOCAL | CREAD | HUPCL;
    if (!keys || raisedAtOpen) cfsetspeed(&tio, B0);
    tcsetattr(fd, TCSANOW, &tio);
    if (!keys && setup.power) {
        int lines = TIOCM_RTS | TIOCM_DTR;
        ioctl(fd, TIOCMBIS, &lines);
    }
}

}  // namespace

TLineWatchPosix::TLineWatchPosix(TLineSink sink) : FSink(std::move(sink)) {
    InstallWake();
}

TLineWatchPosix::~TLineWatchPosix() {
    Stop();
}

unsigned TLineWatchPosix::Start(const TFootSwitchSpec& setup, bool keys) {
    Stop();
    const std::string device =
        setup.target.rfind('/', 0) == 0 ? setup.target : "/dev/" + setup.target;
    FStop = false;
    const unsigned run = ++FRuns;
    FThread = std::thread([this, device, setup, keys, run] { Run(device, setup, keys, run); });
    return run;
}

void TLineWatchPosix::Stop() {
    if (!FThread.joinable()) return;
    FStop = true;
    // A wake that comes just before the thread enters a wait is lost: wake it again until it
    // has gone, 2 s at most (a driver that never ends the wait leaves the thread behind).
    for (int i = 0; i < 200 && FStop; ++i) {
        pthread_kill(FThread.native_handle(), WakeSignal());
        timespec ts{0, 10L * 1000 * 1000};
        nanosleep(&ts, nullptr);
        if (FFd.load() == -2) break;
    }
    if (FFd.load() == -2)
        FThread.join();
    else
        FThread.detach();
    FFd = -1;
}

void TLineWatchPosix::LetKeyingOpen() {
    // The keying's own open makes the terminal exclusive, and the watch's descriptor keeps it
    // so after the keying's close: the next open of the keying would be refused.
    const int fd = FFd.load();
    if (fd >= 0) ioctl(fd, TIOCNXCL);
}

void TLineWatchPosix::Run(const std::string& device, const TFootSwitchSpec& setup, bool keys,
                          unsigned run) {
    bool away = false;
    while (!FStop) {
        int fd = open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        // Only a port whose lines can be read is back: a node left behind by an adapter being
        // pulled out (or anything else of its name) is not.
        uint32_t status = 0;
        if (fd >= 0 && !ReadStatus(fd, setup.line, status)) {
            close(fd);
            fd = -1;
        }
        if (fd < 0) {
            if (!away) FSink(TLineEvent::Gone, run);
            away = true;
            if (!SleepUntil(NowUs() + 500000)) break;
            continue;
        }
        Configure(fd, setup, keys);
        FFd = fd;
        if (away) FSink(TLineEvent::Back, run);
        away = false;
        Watch(fd, setup, run);
        FFd = -1;
        close(fd);
        if (FStop) break;
        FSink(TLineEvent::Gone, run);
        away = true;
    }
    FFd = -2;  // gone: Stop may join
}

void TLineWatchPosix::Watch(int fd, const TFootSwitchSpec& setup, unsigned run) {
    TSwitchDebounce debounce;
    const int mask = TiocmBit(setup.line);
    while (!FStop) {
        const int counted = Count(fd, setup.line);
        uint32_t status = 0;
        if (!ReadStatus(fd, setup.line, status)) return;
        if (const auto pressed = debounce.Seen(SwitchPressed(status, setup), NowUs()))
            FSink(*pressed ? TLineEvent::Pressed : TLineEvent::Released, run);
        if (const int64_t due = debounce.QuietUntil()) {
            if (!SleepUntil(due)) return;
            continue;
        }
        // A change between the reading and the wait is counted: read again at once.
        if (counted >= 0 && Count(fd, setup.line) != counted) continue;
        if (ioctl(fd, TIOCMIWAIT, mask) != 0 && errno != EINTR) return;
    }
}

bool TLineWatchPosix::SleepUntil(int64_t dueUs) {
    timespec ts{static_cast<time_t>(dueUs / 1000000), static_cast<long>(dueUs % 1000000) * 1000};
    while (!FStop && clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
    return !FStop;
}

}  // namespace brelvia
