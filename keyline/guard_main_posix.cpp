// brelvia-guard: the release guard process, started by the program with its end of the channel
// as standard input. It reads nothing else, takes no options, and ends once the program has
// gone and every target it was told of is released (or given up): at once after a clean
// goodbye with nothing keyed. Exit status 0, or 1 when a target could not be released.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <ctime>

#include "keyline/guard.h"
#include "keyline/guardlog_posix.h"
#include "keyline/hidapi_linux.h"
#include "keyline/netapi_posix.h"

namespace {

// How often the guard asks whether its program still is its parent.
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

}  // namespace

int main() {
    const sigset_t waitingMask = TakeSignals();
    const pid_t parent = getppid();
    brelvia::TNetApiPosix net;
    brelvia::THidApiLinux hid;
    brelvia::TGuardLogPosix log;
    brelvia::TGuard guard(net, hid, log);
    bool listening = true;
    while (!guard.Done()) {
        int waitMs = guard.WaitMs(NowMs());
        if (listening) waitMs = waitMs < 0 ? kOrphanCheckMs : std::min(waitMs, kOrphanCheckMs);
        const timespec wait{waitMs / 1000, (waitMs % 1000) * 1000000L};
        pollfd in{STDIN_FILENO, POLLIN, 0};
        const int n = ppoll(&in, listening ? 1 : 0, &wait, &waitingMask);
        if (n > 0 && listening) {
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
            guard.ProgramGone("the guard was asked to end", NowMs());
        }
        // Orphaned while the channel stays open (a descriptor leaked into another process):
        // the program has gone all the same.
        if (listening && getppid() != parent) {
            listening = false;
            guard.ProgramGone("the guard was orphaned", NowMs());
        }
        guard.Tick(NowMs());
    }
    return guard.GaveUp() ? 1 : 0;
}
