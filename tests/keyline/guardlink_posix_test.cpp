// The program's side of the release guard with real processes: the guard is started at once,
// started again at the next keying once it has died, and a clean end leaves no process behind
// (not even one to reap). `cat` stands in for a guard that reads its channel until its end.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>

#include "keyline/guardlink_posix.h"

namespace brelvia {
namespace {

// True once `pid` has ended, without reaping it (the link does that).
void WaitForDeath(pid_t pid) {
    siginfo_t info{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT), 0);
}

bool Reaped(pid_t pid) {
    return waitpid(pid, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

TEST(GuardLinkPosixTest, ACleanEndLeavesNoGuardBehind) {
    for (const char* guard : {"/bin/cat", BRELVIA_TEST_GUARD}) {
        SCOPED_TRACE(guard);
        pid_t pid = -1;
        {
            TGuardLinkPosix link(guard);
            pid = link.Pid();
            ASSERT_GT(pid, 0);
            EXPECT_EQ(kill(pid, 0), 0);
            link.Keying(RigctldGuardTarget("127.0.0.1", 4532));
            link.Released(RigctldGuardTarget("127.0.0.1", 4532));
        }
        EXPECT_TRUE(Reaped(pid));
    }
}

TEST(GuardLinkPosixTest, AGuardThatDiedIsStartedAgainAtTheNextKeying) {
    TGuardLinkPosix link("/bin/cat");
    const pid_t first = link.Pid();
    ASSERT_GT(first, 0);
    ASSERT_EQ(kill(first, SIGKILL), 0);
    WaitForDeath(first);
    // A release told to a dead guard starts nothing: there is nothing left to guard.
    link.Released(GpioGuardTarget("hidraw0", 3));
    EXPECT_EQ(link.Pid(), first);
    link.Keying(GpioGuardTarget("hidraw0", 3));
    const pid_t second = link.Pid();
    EXPECT_GT(second, 0);
    EXPECT_NE(second, first);
    EXPECT_TRUE(Reaped(first));
}

TEST(GuardLinkPosixTest, AGuardThatCannotStartIsSaidOnceAndKeyingGoesOn) {
    testing::internal::CaptureStderr();
    {
        TGuardLinkPosix link("/nonexistent/brelvia-guard");
        EXPECT_EQ(link.Pid(), -1);
        link.Keying(RigctldGuardTarget("127.0.0.1", 4532));
        link.Released(RigctldGuardTarget("127.0.0.1", 4532));
        link.Keying(RigctldGuardTarget("127.0.0.1", 4532));
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("the release guard cannot start (/nonexistent/brelvia-guard"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("brelvia:"), said.rfind("brelvia:")) << said;
}

TEST(GuardLinkPosixTest, ATargetTheGuardWouldRefuseIsSaidAndLeavesTheGuardAsItIs) {
    testing::internal::CaptureStderr();
    TGuardLinkPosix link("/bin/cat");
    const pid_t pid = link.Pid();
    link.Keying(RigctldGuardTarget("rig+1", 4532));
    EXPECT_EQ(link.Pid(), pid);
    EXPECT_EQ(kill(pid, 0), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("rigctld rig+1:4532 cannot be guarded"),
              std::string::npos);
}

TEST(GuardLinkPosixTest, TheGuardIsLookedForBesideTheProgramThenInLibexec) {
    EXPECT_EQ(GuardPath("/nonexistent/bin"), "/nonexistent/bin/../libexec/brelvia/brelvia-guard");
    const std::string built = BRELVIA_TEST_GUARD;
    const std::string dir = built.substr(0, built.rfind('/'));
    EXPECT_EQ(GuardPath(dir), built);
}

}  // namespace
}  // namespace brelvia
