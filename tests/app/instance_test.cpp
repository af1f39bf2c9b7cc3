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
#include <fstream>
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
    EXPECT_EQ(TakeInstanceLock("name A"), TInstanceLock::Taken);
    EXPECT_EQ(TakeInstanceLock("name A"), TInstanceLock::Held);
    EXPECT_EQ(TakeInstanceLock("name B"), TInstanceLock::Taken);
}

TEST_F(InstanceLock, TheNameIsFreeAgainWhenTheHolderDies) {
    const pid_t child = fork();
    if (child == 0) {
        // Dies holding the lock, as a crash would.
        _exit(TakeInstanceLock("crash") == TInstanceLock::Taken ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(TakeInstanceLock("crash"), TInstanceLock::Taken);
}

// Where the lock goes when $XDG_RUNTIME_DIR is missing or unsafe: a private folder of ours in
// /tmp, else the cache folder; a folder another user can write into is never used, and with no
// safe folder at all the program is told not to run (two copies could key one transmitter).
TEST_F(InstanceLock, TheLockGoesToTheFirstPrivateFolderOrNowhere) {
    const fs::path tmp = "/tmp/brelvia-" + std::to_string(getuid());
    const fs::path cache = dir / "cache";
    const fs::path shared = dir / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all);
    const fs::path file = dir / "a-file";
    std::ofstream(file.string()) << "not a folder";
    struct Case {
        const char* name;
        const char* runtime;   // $XDG_RUNTIME_DIR: "" unset, else a path
        bool tmpPlanted;       // /tmp/brelvia-<uid> made open to all beforehand
        bool withCache;        // $XDG_CACHE_HOME set
        const char* expected;  // the folder that holds the lock, "" for none
    };
    const std::string sharedPath = shared.string(), filePath = file.string();
    const Case cases[] = {
        {"no runtime folder", "", false, true, "tmp"},
        {"a runtime folder open to all", sharedPath.c_str(), false, true, "tmp"},
        {"a runtime folder that is a file", filePath.c_str(), false, true, "tmp"},
        {"a relative runtime folder", "run", false, true, "tmp"},
        {"the /tmp folder planted open", "", true, true, "cache"},
        {"no safe folder at all", "", true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(tmp);
        fs::remove_all(cache);
        if (c.tmpPlanted) {
            fs::create_directory(tmp);
            fs::permissions(tmp, fs::perms::all);
        }
        if (*c.runtime != 0) {
            setenv("XDG_RUNTIME_DIR", c.runtime, 1);
        } else {
            unsetenv("XDG_RUNTIME_DIR");
        }
        unsetenv("HOME");
        if (c.withCache) {
            setenv("XDG_CACHE_HOME", cache.c_str(), 1);
        } else {
            unsetenv("XDG_CACHE_HOME");
        }
        const std::string lockName = "case" + std::to_string(&c - cases);
        const std::string expected = c.expected;
        if (expected.empty()) {
            EXPECT_EQ(TakeInstanceLock(lockName), TInstanceLock::NoSafePlace);
            EXPECT_FALSE(fs::exists(tmp / (lockName + ".lock")));
            continue;
        }
        EXPECT_EQ(TakeInstanceLock(lockName), TInstanceLock::Taken);
        EXPECT_EQ(TakeInstanceLock(lockName), TInstanceLock::Held);
        const fs::path holder = expected == "tmp" ? tmp : cache / "brelvia";
        EXPECT_TRUE(fs::exists(holder / (lockName + ".lock")));
        EXPECT_EQ(
            fs::status(holder).permissions() & (fs::perms::group_write | fs::perms::others_write),
            fs::perms::none);
        EXPECT_FALSE(fs::exists(shared / (lockName + ".lock")));
    }
    fs::remove_all(tmp);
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
    // The other user's own copy never looks into a folder that is not his; a peer of his that
    // connects all the same is not answered.
    const std::string path = SocketPath(dir, "guarded");
    const pid_t child = fork();
    if (child == 0) {
        if (setuid(nobody->pw_uid) != 0) _exit(2);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        path.copy(addr.sun_path, sizeof addr.sun_path - 1);
        const int peer = socket(AF_UNIX, SOCK_STREAM, 0);
        if (connect(peer, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) _exit(3);
        char reply = 0;
        _exit(recv(peer, &reply, 1, 0) == 1 ? 0 : 1);
    }
    WaitForConnection(fd, child);
    EXPECT_FALSE(AcceptShowRequest(fd));
    EXPECT_EQ(ExitStatus(child), 1);
    close(fd);
}

}  // namespace
}  // namespace brelvia
