// The single-instance mutex: a second take in the same logon is refused.
#include <gtest/gtest.h>

#include "app/instance.h"
// windows.h after the project's headers: their constants share names with its macros.
#include <windows.h>

namespace brelvia {
namespace {

TEST(InstanceLock, TheFirstTakeSucceedsAndASecondIsRefused) {
    const char* name = "BRELVIA test instance lock";
    EXPECT_EQ(TakeInstanceLock(name), TInstanceLock::Taken);
    EXPECT_EQ(TakeInstanceLock(name), TInstanceLock::Held);
}

TEST(InstanceLock, AnObjectOfAnotherKindUnderTheNameLetsTheProgramRun) {
    const char* name = "BRELVIA test instance held by an event";
    HANDLE event = ::CreateEventA(nullptr, TRUE, FALSE, name);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(TakeInstanceLock(name), TInstanceLock::Taken);
    ::CloseHandle(event);
}

}  // namespace
}  // namespace brelvia
