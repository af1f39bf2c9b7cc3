// The program's side of the release guard with real processes: the guard is started at once,
// started again at the next keying or the window's next check once it has died (told what is
// keyed then), and a clean end leaves no process behind (not even one to reap). `cat` stands in
// for a guard that reads its channel until its end.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "keyline/guardkind_gpio.h"
#include "keyline/guardkind_rigctld.h"
#include "keyline/guardlink_posix.h"
#include "tests/support/raised.h"

namespace brelvia {
namespace {

using test::Raised;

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

// A guard that records what it is told, one file per guard named by its process id.
class RecordingGuard {
public:
    RecordingGuard() {
        char folder[] = "/tmp/brelvia-guardlink-XXXXXX";
        EXPECT_NE(mkdtemp(folder), nullptr);
        FFolder = folder;
        std::ofstream(Path()) << "#!/bin/sh\nexec cat > \"" << FFolder << "/$$\"\n";
        chmod(Path().c_str(), 0700);
    }
    ~RecordingGuard() { std::filesystem::remove_all(FFolder); }
    std::string Path() const { return FFolder + "/guard"; }
    std::string Told(pid_t pid) const {
        std::ifstream in(FFolder + "/" + std::to_string(pid));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string FFolder;
};

TEST(GuardLinkPosixTest, AGuardKilledWhileKeyedIsReplacedAtTheCheckWithWhatIsKeyedNow) {
    RecordingGuard recording;
    pid_t first = -1, second = -1;
    {
        TGuardLinkPosix link(recording.Path());
        first = link.Pid();
        ASSERT_GT(first, 0);
        link.Keying(RigctldGuardTarget("127.0.0.1", 4532));
        link.Keying(GpioGuardTarget("hidraw0", 3));
        link.Released(GpioGuardTarget("hidraw0", 3));
        link.Check();
        EXPECT_EQ(link.Pid(), first);
        ASSERT_EQ(kill(first, SIGKILL), 0);
        WaitForDeath(first);
        link.Check();
        second = link.Pid();
        EXPECT_GT(second, 0);
        EXPECT_NE(second, first);
        EXPECT_TRUE(Reaped(first));
    }
    // The clean end: the new guard heard the keying that still stood, then the goodbye.
    EXPECT_TRUE(Reaped(second));
    EXPECT_EQ(recording.Told(second), "KEYING rigctld 127.0.0.1 4532\nBYE\n");
}

TEST(GuardLinkPosixTest, AGuardThatCannotStartIsSaidOnceAndKeyingGoesOn) {
    testing::internal::CaptureStderr();
    {
        TGuardLinkPosix link("/nonexistent/brelvia-guard");
        EXPECT_EQ(link.Pid(), -1);
        link.Keying(RigctldGuardTarget("127.0.0.1", 4532));
        link.Released(RigctldGuardTarget("127.0.0.1", 4532));
        link.Keying(RigctldGuardTarget("127.0.0.1", 4532));
        // The window hears of it too, once however many ticks follow.
        int reports = 0;
        for (int tick = 0; tick < 3; ++tick)
            reports += Raised([&] { link.Check(); }).empty() ? 0 : 1;
        EXPECT_EQ(reports, 1);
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
