#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/instance.h"

namespace brelvia {
namespace {

namespace fs = std::filesystem;

class InstanceLock : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("brelvia-lock-" + std::to_string(getpid()) + "-" +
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

}  // namespace
}  // namespace brelvia
