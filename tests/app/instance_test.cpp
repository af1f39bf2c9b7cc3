#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/instance.h"
#include "app/instance_posix.h"

namespace brelvia {
namespace {

namespace fs = std::filesystem;

class InstanceLock : public ::testing::Test {
public:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("brelvia-lock-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// Each call opens the lock file anew, so a second call in one process behaves as a second copy.
TEST_F(InstanceLock, ASecondTakerIsRefusedWhileTheFirstLives) {
    EXPECT_TRUE(TakeInstanceLock("name A"));
    EXPECT_FALSE(TakeInstanceLock("name A"));
    EXPECT_TRUE(TakeInstanceLock("name B"));
}

TEST_F(InstanceLock, TheNameIsFreeAgainWhenTheHolderDies) {
    const pid_t child = fork();
    if (child == 0) {
        // Dies holding the lock, as a crash would.
        _exit(TakeInstanceLock("crash") ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(TakeInstanceLock("crash"));
}

TEST_F(InstanceLock, AnotherUsersFolderIsNeverUsed) {
    // Without XDG_RUNTIME_DIR the fallback folder must be ours and private; a world-writable
    // one planted in its place is refused, and the program runs as a first copy without it.
    unsetenv("XDG_RUNTIME_DIR");
    const fs::path fallback = "/tmp/brelvia-" + std::to_string(getuid());
    fs::remove_all(fallback);
    fs::create_directory(fallback);
    fs::permissions(fallback, fs::perms::all);
    EXPECT_TRUE(TakeInstanceLock("planted"));
    EXPECT_TRUE(TakeInstanceLock("planted"));
    EXPECT_FALSE(fs::exists(fallback / "planted.lock"));
    fs::remove_all(fallback);

    EXPECT_TRUE(TakeInstanceLock("private"));
    EXPECT_FALSE(TakeInstanceLock("private"));
    EXPECT_EQ(fs::status(fallback).permissions() & fs::perms::all, fs::perms::owner_all);
    fs::remove_all(fallback);
}

// A second start in a child process: its exit status says whether the running copy answered.
pid_t AskInChild(const char* name, uid_t asUser = getuid()) {
    const pid_t child = fork();
    if (child == 0) {
        if (asUser != getuid() && setuid(asUser) != 0) _exit(2);
        _exit(AskRunningCopyToShow(name, 10000) ? 0 : 1);
    }
    return child;
}

int ExitStatus(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits until the asking child has connected to `fd`; fails, instead of waiting for ever,
// when the child ends without having connected.
void WaitForConnection(int fd, pid_t child) {
    const int childFd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    ASSERT_GE(childFd, 0);
    pollfd p[2] = {{fd, POLLIN, 0}, {childFd, POLLIN, 0}};
    ASSERT_GE(poll(p, 2, -1), 1);
    close(childFd);
    ASSERT_TRUE(p[0].revents & POLLIN) << "the asking child ended without connecting";
}

std::string SocketPath(const fs::path& dir, const std::string& name) {
    return (dir / (name + ".sock")).string();
}

TEST_F(InstanceLock, ASecondStartIsAnsweredAndTheWindowAskedBack) {
    const int fd = ListenForShowRequests("show");
    ASSERT_GE(fd, 0);
    struct stat st {};
    ASSERT_EQ(stat(SocketPath(dir, "show").c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    const pid_t child = AskInChild("show");
    WaitForConnection(fd, child);
    EXPECT_TRUE(AcceptShowRequest(fd));
    EXPECT_EQ(ExitStatus(child), 0);
    // Nothing else is waiting: nothing to show.
    EXPECT_FALSE(AcceptShowRequest(fd));
    close(fd);
}

TEST_F(InstanceLock, WithNoCopyListeningTheAskEndsAtOnceUnanswered) {
    EXPECT_FALSE(AskRunningCopyToShow("nobody here", 10000));
    // A socket file left by a copy that crashed: nobody answers it, and the next first copy
    // listens in its place.
    {
        const int fd = ListenForShowRequests("crashed");
        ASSERT_GE(fd, 0);
        close(fd);
    }
    EXPECT_FALSE(AskRunningCopyToShow("crashed", 10000));
    const int fd = ListenForShowRequests("crashed");
    ASSERT_GE(fd, 0);
    const pid_t child = AskInChild("crashed");
    WaitForConnection(fd, child);
    EXPECT_TRUE(AcceptShowRequest(fd));
    EXPECT_EQ(ExitStatus(child), 0);
    close(fd);
}

TEST_F(InstanceLock, AnotherUserIsNotHeardEvenWhereTheSocketLetsHimIn) {
    const passwd* nobody = getpwnam("nobody");
    if (getuid() != 0 || !nobody) GTEST_SKIP() << "needs root and the user nobody";
    const int fd = ListenForShowRequests("guarded");
    ASSERT_GE(fd, 0);
    // Opened up by hand, as a careless folder or mode would: the peer's identity still counts.
    fs::permissions(dir, fs::perms::all);
    chmod(SocketPath(dir, "guarded").c_str(), 0666);
    const pid_t child = AskInChild("guarded", nobody->pw_uid);
    WaitForConnection(fd, child);
    EXPECT_FALSE(AcceptShowRequest(fd));
    EXPECT_EQ(ExitStatus(child), 1);
    close(fd);
}

}  // namespace
}  // namespace brelvia
