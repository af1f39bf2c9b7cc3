// The comm and audio backends on a machine without the device: the core gets the system's
// answers and raises its messages. No port that wine maps to a device is ever opened here.
#include <gtest/gtest.h>

#include "keyline/commapi_win32.h"
#include "keyline/comport.h"
#include "voice/capture.h"
#include "voice/wavein_win32.h"
// windows.h after the project's headers: their constants share names with its macros.
#include <windows.h>

#undef SetPort  // winspool's macro, not the port's property

namespace brelvia {
namespace {

TEST(CommApiWin32, APortThatDoesNotExistRaisesItsMessage) {
    TCommApiWin32 api;
    TBComPort port(api);
    // Wine knows COM1..COM256, and the test prefix maps each of them to a path that does not
    // exist, which wine still opens as a device; a number past them is no port at all.
    port.SetPort("COM300");
    try {
        port.Open();
        FAIL() << "opened";
    } catch (const EComPort& e) {
        EXPECT_STREQ(e.what(), msg::kNoPort);
    }
    EXPECT_FALSE(port.Connected());
    EXPECT_TRUE(port.Close());
}

TEST(CommApiWin32, LineCallsOnAClosedPortFail) {
    TCommApiWin32 api;
    const TCommHandle none = -1;  // the invalid handle
    EXPECT_FALSE(api.EscapeCommFunction(none, SETRTS));
    EXPECT_FALSE(api.PurgeComm(none, PURGE_TXABORT | PURGE_RXABORT));
}

TEST(WaveInWin32, WithoutAnInputDeviceCaptureReportsIt) {
    TWaveInWin32 wave;
    ASSERT_EQ(wave.GetNumDevs(), 0u) << "the test prefix has no audio driver";
    TCapture capture(wave);
    try {
        capture.Start();
        FAIL() << "started";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), msg::kNoInputDevice);
    }
    capture.Stop();  // reports nothing on a device never opened
}

}  // namespace
}  // namespace brelvia
