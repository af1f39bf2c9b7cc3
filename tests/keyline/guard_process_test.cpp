// The release guard as a process (the built brelvia-guard), told of a rigctld keying that a
// listener of the test's own stands in for: however its program goes (the channel's end, an
// orphaned guard whose channel a leaked descriptor keeps open, SIGTERM), it sends "T 0" and
// ends; SIGINT and SIGHUP do not end it, and it has a session of its own. Every wait is bounded.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

extern char** environ;

namespace brelvia {
namespace {

constexpr int kBoundMs = 10000;  // generous: the guard's own bound is a second

// Waits for `fd` to be readable; false at the bound.
bool Readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, kBoundMs) == 1;
}

// A loopback listener that answers each command line with "RPRT 0" and keeps what it got.
class TRigStandIn {
public:
    TRigStandIn() {
        FFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof a;
        bind(FFd, reinterpret_cast<sockaddr*>(&a), size);
        listen(FFd, 4);
        getsockname(FFd, reinterpret_cast<sockaddr*>(&a), &size);
        port = ntohs(a.sin_port);
    }
    ~TRigStandIn() { close(FFd); }
    TRigStandIn(const TRigStandIn&) = delete;
    TRigStandIn& operator=(const TRigStandIn&) = delete;

    // The first line of the next connection, answered; "" when none came in time.
    std::string NextLine() {
        if (!Readable(FFd)) return "";
        const int c = accept4(FFd, nullptr, nullptr, SOCK_CLOEXEC);
        std::string line;
        char ch = 0;
        while (Readable(c) && read(c, &ch, 1) == 1 && ch != '\n') line += ch;
        const std::string answer = "RPRT 0\n";
        [[maybe_unused]] const ssize_t n = write(c, answer.data(), answer.size());
        close(c);
        return line;
    }

    int port = 0;

private:
    int FFd = -1;
};

struct TStarted {
    int channel = -1;  // the program's end
    pid_t guard = -1;
    pid_t parent = -1;  // a stand-in program that started it, or -1 for this process
    int release = -1;   // a byte written here ends the stand-in program
};

pid_t Spawn(int stdinFd) {
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_adddup2(&files, stdinFd, STDIN_FILENO);
    char* argv[] = {const_cast<char*>("brelvia-guard"), nullptr};
    pid_t pid = -1;
    posix_spawn(&pid, BRELVIA_TEST_GUARD, &files, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

// Waits until the guard has taken its signals (SIGHUP and SIGINT ignored); false at the bound.
bool Ready(pid_t guard) {
    constexpr unsigned long kTaken = (1ul << (SIGHUP - 1)) | (1ul << (SIGINT - 1));
    for (int waited = 0; waited < kBoundMs; waited += 5) {
        std::ifstream status("/proc/" + std::to_string(guard) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("SigIgn:", 0) == 0 &&
                (std::stoul(line.substr(7), nullptr, 16) & kTaken) == kTaken)
                return true;
        poll(nullptr, 0, 5);
    }
    return false;
}

// Starts the guard, from this process or (`viaStandIn`) from a child that stands in for the
// program and ends when told, leaving the guard orphaned with its channel still open here.
TStarted StartGuard(bool viaStandIn) {
    int pair[2], pids[2], release[2];
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    TStarted s;
    s.channel = pair[0];
    if (!viaStandIn) {
        s.guard = Spawn(pair[1]);
        close(pair[1]);
        return s;
    }
    EXPECT_EQ(pipe2(pids, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(release, O_CLOEXEC), 0);
    s.parent = fork();
    if (s.parent == 0) {
        const pid_t guard = Spawn(pair[1]);
        [[maybe_unused]] ssize_t n = write(pids[1], &guard, sizeof guard);
        char byte = 0;
        n = read(release[0], &byte, 1);
        _exit(0);
    }
    close(pair[1]);
    close(pids[1]);
    close(release[0]);
    EXPECT_EQ(read(pids[0], &s.guard, sizeof s.guard), static_cast<ssize_t>(sizeof s.guard));
    close(pids[0]);
    s.release = release[1];
    return s;
}

void Say(const TStarted& s, const std::string& text) {
    ASSERT_EQ(write(s.channel, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// True once the guard has ended: its end of the channel closes with it.
bool Ended(const TStarted& s) {
    char bytes[64];
    return Readable(s.channel) && read(s.channel, bytes, sizeof bytes) == 0;
}

TEST(GuardProcessTest, HoweverTheProgramGoesTheGuardReleasesAndEnds) {
    struct Case {
        const char* what;
        bool viaStandIn;
        std::function<void(TStarted&)> programGoes;
    };
    const Case cases[] = {
        {"the channel's end", false, [](TStarted& s) { close(s.channel), s.channel = -1; }},
        {"orphaned, the channel still open", true,
         [](TStarted& s) {
             const char byte = 1;
             ASSERT_EQ(write(s.release, &byte, 1), 1);
             ASSERT_EQ(waitpid(s.parent, nullptr, 0), s.parent);
         }},
        {"SIGTERM", false, [](TStarted& s) { kill(s.guard, SIGTERM); }},
        {"SIGINT and SIGHUP, then the channel's end", false,
         [](TStarted& s) {
             kill(s.guard, SIGINT);
             kill(s.guard, SIGHUP);
             close(s.channel), s.channel = -1;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TRigStandIn rig;
        TStarted s = StartGuard(c.viaStandIn);
        ASSERT_GT(s.guard, 0);
        ASSERT_TRUE(Ready(s.guard));
        Say(s, "KEYING rigctld 127.0.0.1 " + std::to_string(rig.port) + "\n");
        c.programGoes(s);
        EXPECT_EQ(rig.NextLine(), "T 0");
        if (s.channel >= 0) {
            EXPECT_TRUE(Ended(s));
            close(s.channel);
        }
        if (s.parent < 0) {
            int status = -1;
            ASSERT_EQ(waitpid(s.guard, &status, 0), s.guard);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        if (s.release >= 0) close(s.release);
    }
}

TEST(GuardProcessTest, TheGuardHasASessionOfItsOwnAndEndsAtAGoodbye) {
    TStarted s = StartGuard(false);
    ASSERT_GT(s.guard, 0);
    // Its session is taken before its signals.
    ASSERT_TRUE(Ready(s.guard));
    EXPECT_EQ(getsid(s.guard), s.guard);
    Say(s, "KEYING gpio /dev/hidraw0 3\nRELEASED gpio /dev/hidraw0 3\n");
    Say(s, "BYE\n");
    EXPECT_TRUE(Ended(s));
    int status = -1;
    ASSERT_EQ(waitpid(s.guard, &status, 0), s.guard);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_NE(getsid(0), s.guard);
    close(s.channel);
}

// Sends `line` with `fd` beside it, as the program hands a serial port over.
void Hand(const TStarted& s, const std::string& line, int fd) {
    iovec data{const_cast<char*>(line.data()), line.size()};
    alignas(cmsghdr) char room[CMSG_SPACE(sizeof(int))] = {};
    msghdr m{};
    m.msg_iov = &data;
    m.msg_iovlen = 1;
    m.msg_control = room;
    m.msg_controllen = sizeof room;
    cmsghdr* c = CMSG_FIRSTHDR(&m);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &fd, sizeof fd);
    ASSERT_EQ(sendmsg(s.channel, &m, 0), static_cast<ssize_t>(line.size()));
}

// How many of the guard's descriptors are open on `path`.
int HeldBy(pid_t guard, const std::string& path) {
    int n = 0;
    const std::string dir = "/proc/" + std::to_string(guard) + "/fd";
    std::error_code e;
    for (const auto& entry : std::filesystem::directory_iterator(dir, e))
        if (std::filesystem::read_symlink(entry.path(), e) == path) ++n;
    return n;
}

// Waits, bounded, until the guard holds `count` descriptors on `path`.
bool Holds(pid_t guard, const std::string& path, int count) {
    for (int waited = 0; waited < kBoundMs; waited += 5) {
        if (HeldBy(guard, path) == count) return true;
        poll(nullptr, 0, 5);
    }
    return false;
}

// A port handed over is held until the program says it is released, then closed at once; what
// comes beside a keying and is no terminal is closed at once.
TEST(GuardProcessTest, APortHandedOverIsHeldUntilItsReleaseAndAnythingElseIsClosed) {
    TStarted s = StartGuard(false);
    ASSERT_GT(s.guard, 0);
    ASSERT_TRUE(Ready(s.guard));
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string slavePath = ptsname(master);
    const int slave = open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave, 0);
    Hand(s, "KEYING serial pts rts tail 10\n", slave);
    close(slave);
    EXPECT_TRUE(Holds(s.guard, slavePath, 1));
    Say(s, "RELEASED serial pts rts\n");
    EXPECT_TRUE(Holds(s.guard, slavePath, 0));
    // The write end of a pipe: the guard's close is its last, and the read end sees it.
    int pipeFds[2];
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
    Hand(s, "KEYING serial pts rts\n", pipeFds[1]);
    close(pipeFds[1]);
    char byte = 0;
    EXPECT_TRUE(Readable(pipeFds[0]));
    EXPECT_EQ(read(pipeFds[0], &byte, 1), 0);
    close(pipeFds[0]);
    Say(s, "BYE\n");
    EXPECT_TRUE(Ended(s));
    int status = -1;
    ASSERT_EQ(waitpid(s.guard, &status, 0), s.guard);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    close(s.channel);
    close(master);
}

}  // namespace
}  // namespace brelvia
