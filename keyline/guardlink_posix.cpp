#include "keyline/guardlink_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

extern char** environ;

namespace brelvia {

namespace {

constexpr const char* kGuardName = "brelvia-guard";

}  // namespace

std::string GuardPath(const std::string& exeDir) {
    std::string beside = exeDir + "/" + kGuardName;
    if (access(beside.c_str(), X_OK) == 0) return beside;
    return exeDir + "/" + BRELVIA_GUARD_FROM_BINDIR + "/" + kGuardName;
}

TGuardLinkPosix::TGuardLinkPosix(std::string guardPath) : FPath(std::move(guardPath)) {
    std::lock_guard<std::mutex> lock(FMutex);
    Start();
}

TGuardLinkPosix::~TGuardLinkPosix() {
    std::lock_guard<std::mutex> lock(FMutex);
    if (FFd >= 0) {
        Send("BYE\n", -1);
        shutdown(FFd, SHUT_WR);
        // The guard closes its end as it ends: wait for that, bounded.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kGuardByeWaitMs);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            pollfd p{FFd, POLLIN, 0};
            if (left <= 0 || poll(&p, 1, static_cast<int>(left)) == 0) break;
            char bytes[64];
            const ssize_t n = read(FFd, bytes, sizeof bytes);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) break;
        }
    }
    Drop();
    Reap(true);
}

bool TGuardLinkPosix::Start() {
    // Guards dropped before (they end as soon as they see their channel close) are reaped.
    Reap(false);
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    // The guard's standard input is its end of the channel; it writes nothing to stdout, and
    // gets no other descriptor of the program.
    posix_spawn_file_actions_adddup2(&files, pair[1], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&files, STDERR_FILENO + 1);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    // A session of its own from the start: a Ctrl+C or a hang-up of the program's terminal
    // never reaches it, not even before it has taken its signals.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);
    char* argv[] = {const_cast<char*>(kGuardName), nullptr};
    pid_t pid = -1;
    const int error = posix_spawn(&pid, FPath.c_str(), &files, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&files);
    close(pair[1]);
    if (error != 0) {
        close(pair[0]);
        if (!FWarned)
            std::fprintf(stderr,
                         "brelvia: the release guard cannot start (%s: %s): a rigctld or GPIO "
                         "target keyed when the program dies stays keyed\n",
                         FPath.c_str(), std::strerror(error));
        FWarned = true;
        return false;
    }
    FFd = pair[0];
    FPid = pid;
    return true;
}

bool TGuardLinkPosix::Send(const std::string& line, intptr_t handle) {
    if (FFd < 0 || line.empty()) return false;
    iovec data{const_cast<char*>(line.data()), line.size()};
    msghdr m{};
    m.msg_iov = &data;
    m.msg_iovlen = 1;
    // The port goes with the line's bytes: the guard's duplicate is the same open port, so the
    // kernel's drop of its lines waits for the guard's close.
    alignas(cmsghdr) char room[CMSG_SPACE(sizeof(int))] = {};
    if (handle >= 0) {
        m.msg_control = room;
        m.msg_controllen = sizeof room;
        cmsghdr* c = CMSG_FIRSTHDR(&m);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int));
        const int fd = static_cast<int>(handle);
        std::memcpy(CMSG_DATA(c), &fd, sizeof fd);
    }
    // A line is far shorter than the socket's buffer: it goes whole or not at all, at once.
    const ssize_t n = sendmsg(FFd, &m, MSG_NOSIGNAL | MSG_DONTWAIT);
    return n == static_cast<ssize_t>(line.size());
}

bool TGuardLinkPosix::Running() {
    if (FFd < 0) return false;
    // The guard writes nothing: this end turns readable (its end of the file) or hung up only
    // once the guard has closed its end, which it does by ending.
    pollfd p{FFd, POLLIN, 0};
    return poll(&p, 1, 0) <= 0;
}

pid_t TGuardLinkPosix::Pid() const {
    std::lock_guard<std::mutex> lock(FMutex);
    return FPid;
}

void TGuardLinkPosix::Drop() {
    if (FFd >= 0) close(FFd);
    FFd = -1;
    if (FPid > 0) FEnded.push_back(FPid);
    FPid = -1;
}

void TGuardLinkPosix::Reap(bool waitBriefly) {
    // A guard closes its channel just before it ends: a few milliseconds at most.
    for (int round = 0; round < (waitBriefly ? 40 : 1) && !FEnded.empty(); ++round) {
        if (round > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::erase_if(FEnded, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
    }
}

}  // namespace brelvia
