// brelvia-guard: the release guard process, started by the program with its end of the channel
// as standard input. It reads nothing else, takes no options, and ends once the program has
// gone and every target it was told of is released (or given up): at once after a clean
// goodbye with nothing keyed. A serial port comes as a descriptor beside its keying's line.
// Exit status 0, or 1 when a target could not be released.
#include <poll.h>
#include <sys/pidfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "core/clock.h"
#include "keyline/commapi_posix.h"
#include "keyline/guard.h"
#include "keyline/guardkind_gpio.h"
#include "keyline/guardkind_rigctld.h"
#include "keyline/guardkind_serial.h"
#include "keyline/guardlog_posix.h"
#include "keyline/hidapi_linux.h"
#include "keyline/netapi_posix.h"

namespace {

// How often the guard asks whether its program still is its parent, where the system cannot
// tell it (no process descriptors): otherwise an idle guard never wakes.
constexpr int kOrphanCheckMs = 500;

volatile sig_atomic_t gAskedToEnd = 0;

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

// Reads what the program wrote, with the port that came beside it (-1 for none): the kernel
// hands a descriptor to the read that takes the bytes it was sent with, the last of them.
// Any more than one in a read are no port the program sent, and are closed.
ssize_t Receive(char* bytes, size_t size, int flags, int& handed) {
    iovec data{bytes, size};
    alignas(cmsghdr) char room[CMSG_SPACE(4 * sizeof(int))];
    msghdr m{};
    m.msg_iov = &data;
    m.msg_iovlen = 1;
    m.msg_control = room;
    m.msg_controllen = sizeof room;
    handed = -1;
    const ssize_t got = recvmsg(STDIN_FILENO, &m, flags | MSG_CMSG_CLOEXEC);
    // A channel that is no socket (a pipe, by hand) carries lines only.
    if (got < 0 && errno == ENOTSOCK && flags == 0) return read(STDIN_FILENO, bytes, size);
    if (got < 0) return got;
    for (cmsghdr* c = CMSG_FIRSTHDR(&m); c != nullptr; c = CMSG_NXTHDR(&m, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
        const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int fd = -1;
            std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
            if (handed < 0)
                handed = fd;
            else
                close(fd);
        }
    }
    return got;
}

// Takes what the program wrote and is not read yet, without waiting: what it said before it
// went still counts. True when its end of the channel has closed.
bool Drain(brelvia::TGuard& guard) {
    char bytes[512];
    for (;;) {
        int handed = -1;
        const ssize_t got = Receive(bytes, sizeof bytes, MSG_DONTWAIT, handed);
        if (got <= 0) {
            if (handed >= 0) close(handed);
            return got == 0;
        }
        guard.Feed(bytes, static_cast<size_t>(got), handed);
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
    brelvia::TCommApiPosix comm;
    brelvia::TGuardLogPosix log;
    brelvia::TSteadyClock clock;
    // The kinds of target this guard releases.
    const brelvia::TGuardKinds kinds{&brelvia::kRigctldGuardKind, &brelvia::kGpioGuardKind,
                                     &brelvia::kSerialGuardKind};
    brelvia::TGuard guard(kinds, {net, hid, comm}, log, clock);
    bool listening = true;
    while (!guard.Done()) {
        int waitMs = guard.WaitMs();
        if (listening && parentFd < 0)
            waitMs = waitMs < 0 ? kOrphanCheckMs : std::min(waitMs, kOrphanCheckMs);
        const timespec wait{waitMs / 1000, (waitMs % 1000) * 1000000L};
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {parentFd, POLLIN, 0}};
        const nfds_t watched = listening ? (parentFd < 0 ? 1 : 2) : 0;
        const int n = ppoll(fds, watched, waitMs < 0 ? nullptr : &wait, &waitingMask);
        if (n > 0 && listening && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            char bytes[512];
            int handed = -1;
            const ssize_t got = Receive(bytes, sizeof bytes, 0, handed);
            if (got > 0) {
                guard.Feed(bytes, static_cast<size_t>(got), handed);
            } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                if (handed >= 0) close(handed);
                listening = false;
                guard.ProgramGone("its end of the channel closed");
            }
        }
        if (gAskedToEnd && listening) {
            listening = false;
            Drain(guard);
            guard.ProgramGone("the guard was asked to end");
        }
        // The program has ended, while the channel may stay open (a descriptor leaked into
        // another process): it has gone all the same.
        const bool parentEnded = watched == 2 && n > 0 && (fds[1].revents & POLLIN) != 0;
        if (listening && (parentEnded || getppid() != parent)) {
            listening = false;
            const bool closed = Drain(guard);
            guard.ProgramGone(closed ? "its end of the channel closed" : "the guard was orphaned");
        }
        guard.Tick();
    }
    return guard.GaveUp() ? 1 : 0;
}
