// The PulseAudio backend with no sound server to reach: no input device is listed, so capture
// reports "no input device" at start and the close still completes.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCoreApplication>

#include "core/exception.h"
#include "voice/capture.h"
#include "voice/wavein_pulse.h"

namespace brelvia {
namespace {

TEST(WaveInPulseWithoutServer, ListsNoInputAndCaptureReportsIt) {
    int notifications = 0;
    TWaveInPulse wave([&] { ++notifications; }, [&] { ++notifications; });
    EXPECT_EQ(wave.GetNumDevs(), 0u);
    EXPECT_NE(wave.Open(TWaveFormat{WAVE_FORMAT_PCM, 1, 8000, 8000, 1, 8, 0}, "", 1024),
              MMSYSERR_NOERROR);

    TCapture capture(wave);
    try {
        capture.Start();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), msg::kNoInputDevice);
    }
    capture.Stop();
    QCoreApplication::processEvents();
    EXPECT_EQ(notifications, 0);
}

}  // namespace
}  // namespace brelvia

int main(int argc, char** argv) {
    // A server address that leads nowhere: the user's own server must not answer.
    setenv("PULSE_SERVER", "unix:/nonexistent/brelvia-no-server/native", 1);
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
