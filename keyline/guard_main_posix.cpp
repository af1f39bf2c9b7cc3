// brelvia-guard: the release guard process, started by the program with its end of the channel
// as standard input. It reads nothing else, takes no options, and ends once the program has
// gone and every target it was told of is released (or given up): at once after a clean
// goodbye with nothing keyed. Exit status 0, or 1 when a target could not be released.
#include <poll.h>
#include <sys/pidfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <ctime>

#include "keyline/guard.h"
#include "keyline/guardkind_gpio.h"
#include "keyline/guardkind_rigctld.h"
#include "keyline/guardlog_posix.h"
#include "keyline/hidapi_linux.h"
#include "keyline/netapi_posix.h"

namespace {

// How often the guard asks whether its program still is its parent, where the system cannot
// tell it (no process descriptors): otherwise an idle guard never wakes.
constexpr int kOrphanCheckMs = 500;

volatile sig_atomic_t gAskedToEnd = 0;

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void OnTerm(int) {
    gAskedToEnd = 1;
}

// The guard stays when the program's process group or terminal is signalled (Ctrl+C, a desktop
// that ends the program's group, a closed terminal): it has a session of its own and ignores
// SIGINT and SIGHUP. SIGTERM (the system going down, an operator) releases and ends; it is only
// taken while waiting, so a release under way is finished first.
sigset_t TakeSignals() {
    setsid();
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGHUP, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction sa {};
    sa.sa_handler = OnTerm;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigset_t term, waiting;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigprocmask(SIG_BLOCK, &term, &waiting);
    sigdelset(&waiting, SIGTERM);
    return waiting;
}

// Takes what the program wrote and is not read yet, without waiting: what it said before it
// went still counts. True when its end of the channel has closed.
bool Drain(brelvia::TGuard& guard) {
    char bytes[512];
    for (;;) {
        const ssize_t got = recv(STDIN_FILENO, bytes, sizeof bytes, MSG_DONTWAIT);
        if (got <= 0) return got == 0;
        guard.Feed(bytes, static_cast<size_t>(got), NowMs());
    }
}

}  // namespace

int main() {
    const sigset_t waitingMask = TakeSignals();
    const pid_t parent = getppid();
    // Readable once the program (its parent) has ended, whatever keeps the channel open.
    const int parentFd = pidfd_open(parent, 0);
    brelvia::TNetApiPosix net;
    brelvia::THidApiLinux hid;
    brelvia::TGuardLogPosix log;
    // The kinds of target this guard releases.
    const brelvia::TGuardKinds kinds{&brelvia::kRigctldGuardKind, &brelvia::kGpioGuardKind};
    brelvia::TGuard guard(kinds, {net, hid}, log);
    bool listening = true;
    while (!guard.Done()) {
        int waitMs = guard.WaitMs(NowMs());
        if (listening && parentFd < 0)
            waitMs = waitMs < 0 ? kOrphanCheckMs : std::min(waitMs, kOrphanCheckMs);
        const timespec wait{waitMs / 1000, (waitMs % 1000) * 1000000L};
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {parentFd, POLLIN, 0}};
        const nfds_t watched = listening ? (parentFd < 0 ? 1 : 2) : 0;
        const int n = ppoll(fds, watched, waitMs < 0 ? nullptr : &wait, &waitingMask);
        if (n > 0 && listening && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            char bytes[512];
            const ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
            if (got > 0) {
                guard.Feed(bytes, static_cast<size_t>(got), NowMs());
            } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                listening = false;
                guard.ProgramGone("its end of the channel closed", NowMs());
            }
        }
        if (gAskedToEnd && listening) {
            listening = false;
            Drain(guard);
            guard.ProgramGone("the guard was asked to end", NowMs());
        }
        // The program has ended, while the channel may stay open (a descriptor leaked into
        // another process): it has gone all the same.
        const bool parentEnded = watched == 2 && n > 0 && (fds[1].revents & POLLIN) != 0;
        if (listening && (parentEnded || getppid() != parent)) {
            listening = false;
            const bool closed = Drain(guard);
            guard.ProgramGone(closed ? "its end of the channel closed" : "the guard was orphaned",
                              NowMs());
        }
        guard.Tick(NowMs());
    }
    return guard.GaveUp() ? 1 : 0;
}
