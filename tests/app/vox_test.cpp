// The main window's VOX rule and release tick, driven block by block through MMWimData with the
// audio device, the serial port, the timer and the rest of the system replaced by doubles.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "app/frmmain.h"
#include "core/exception.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_commapi.h"
#include "tests/support/fake_keystate.h"
#include "tests/support/fake_portsource.h"
#include "tests/support/fake_profile.h"
#include "tests/support/fake_timer.h"
#include "tests/support/fake_wavein.h"

namespace brelvia {
namespace {

using test::Trace;

// What these tests follow of the log the port and the release timer share, in short words: the
// port's open, its RTS line and its close, and the timer.
Trace Shown(const Trace& log) {
    Trace out;
    for (const std::string& c : log) {
        if (c.rfind("CreateFile ", 0) == 0) out.push_back("open " + c.substr(15));
        if (c == "EscapeCommFunction SETRTS") out.push_back("RTS on");
        if (c == "EscapeCommFunction CLRRTS") out.push_back("RTS off");
        if (c == "CloseHandle") out.push_back("close");
        if (c.rfind("Start ", 0) == 0) out.push_back("timer start " + c.substr(6));
        if (c == "Stop") out.push_back("timer stop");
    }
    return out;
}

class Vox : public ::testing::Test {
public:
    void SetUp() override {
        comm.ShareLog(log);
        timer.ShareLog(log);
        ports.AddPorts({"COM2"});
        profile.exists = false;  // a first run: nothing is read or written
        frm.SetClock(clock);
        frm.FormCreate();
        frm.view.portIndex = 0;
        frm.view.rtsChosen = true;
        frm.view.SetSensitivity(20);
        frm.view.SetDelayLevel(500);
        SetVox(true);
        log.clear();
    }
    void TearDown() override { frm.FormClose(); }

    void SetVox(bool on) {
        frm.view.voxOn = on;
        frm.cbEnabledVOXClick();
    }
    // The device hands back a block whose loudest sample gives `level`; the window handles it.
    void Block(int level) {
        int peak = 0;
        while (PeakToLevel(peak) < level) ++peak;
        std::vector<uint8_t> bytes(kBlockSamples, 128);
        bytes[kBlockSamples / 2] = static_cast<uint8_t>(128 - peak);
        wave.ReturnBlock(bytes, [this] { frm.MMWimData(); });
    }
    bool Queued() const { return wave.queued != nullptr; }

    Trace Shown() const { return brelvia::Shown(log); }

    Trace log;
    test::TFakeCommApi comm;
    test::TFakePortSource ports;
    test::TFakeWaveIn wave;
    test::TFakeKeyState keys;
    test::TFakeProfile profile;
    test::TFakeTimer timer;
    test::TFakeClock clock;
    TfrmMain frm{TServices{comm, ports, wave, keys, profile, timer}};
};

const Trace kKeying = {"open COM2", "RTS on", "timer start 500"};
const Trace kRelease = {"timer stop", "RTS off", "close", "timer stop"};

TEST_F(Vox, LevelEqualToTheSensitivityKeysAndStartsTheReleaseTimer) {
    Block(19);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(frm.view.micLevel, 19);

    Block(20);
    EXPECT_EQ(Shown(), kKeying);
    EXPECT_TRUE(frm.Transmitting());
    EXPECT_EQ(frm.view.pttCaption, kCaptionKeyed);
    EXPECT_TRUE(Queued());
}

TEST_F(Vox, LoudBlocksWhileKeyedChangeNothing) {
    Block(50);
    log.clear();
    Block(80);
    Block(20);
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(Queued());
}

TEST_F(Vox, TickReleasesOnlyWhenTheLatestLevelIsBelowTheSensitivity) {
    Block(60);
    Block(5);
    Block(20);  // only the latest block counts, and equal is not below
    log.clear();
    frm.sTimer_DelayTimer();
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(frm.Transmitting());

    Block(19);
    frm.sTimer_DelayTimer();
    // The tick stops the timer before it presses the toggle; the release stops it again.
    EXPECT_EQ(Shown(), kRelease);
    EXPECT_FALSE(frm.Transmitting());
    EXPECT_FALSE(timer.Running());

    log.clear();
    Block(20);  // armed again at once
    EXPECT_EQ(Shown(), kKeying);
}

// An input that stops handing back blocks without an error (a source suspended, a sound server
// frozen): after two block periods without one, its last level counts as silence, the line VOX
// holds is released at the next tick, and one report says so until blocks come again.
TEST_F(Vox, AnInputThatStopsSendingCountsAsSilenceWithOneReport) {
    Block(60);
    ASSERT_TRUE(frm.Transmitting());
    clock.now += 256;  // two periods: not yet a stall
    frm.sTimer_DelayTimer();
    EXPECT_TRUE(frm.Transmitting());

    clock.now += 1000 - 256;
    log.clear();
    try {
        frm.sTimer_DelayTimer();
        ADD_FAILURE() << "the stall was not reported";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), msg::kCaptureStalled);
    }
    EXPECT_EQ(Shown(), kRelease);
    EXPECT_FALSE(frm.Transmitting());
    EXPECT_EQ(frm.view.micLevel, 0);

    // Still stalled: the button keys, VOX releases that line at its tick too, without a second
    // report of the same stall.
    frm.btnPTTClick();
    SetVox(false);
    SetVox(true);
    clock.now += 1000;
    EXPECT_NO_THROW(frm.sTimer_DelayTimer());
    EXPECT_FALSE(frm.Transmitting());

    // Blocks come back: VOX keys again, and a new stall is reported again.
    Block(60);
    ASSERT_TRUE(frm.Transmitting());
    clock.now += 1000;
    EXPECT_THROW(frm.sTimer_DelayTimer(), Exception);
    EXPECT_FALSE(frm.Transmitting());
}

TEST_F(Vox, ReleaseTimerPeriodIsTheDelayAtEachStart) {
    Block(20);
    Block(0);
    frm.sTimer_DelayTimer();
    frm.view.SetDelayLevel(1500);
    log.clear();
    Block(20);
    EXPECT_EQ(Shown(), (Trace{"open COM2", "RTS on", "timer start 1500"}));
}

TEST_F(Vox, UntickedWhileKeyedStillReleasesAtTheFirstQuietTick) {
    Block(40);
    SetVox(false);
    Block(3);
    log.clear();
    frm.sTimer_DelayTimer();
    EXPECT_EQ(Shown(), kRelease);
}

TEST_F(Vox, OffKeepsTheBarMovingAndNeverKeys) {
    SetVox(false);
    Block(100);
    EXPECT_EQ(frm.view.micLevel, 100);
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(Queued());
}

// A keying that fails is reported once per held voice; capture goes on and VOX tries again
// after a quiet block.
TEST_F(Vox, FailedKeyingReportsOncePerHeldVoiceAndCaptureCarriesOn) {
    comm.FailOpen(ERROR_ACCESS_DENIED);
    try {
        Block(50);
        FAIL() << "no exception";
    } catch (const EComPort& e) {
        EXPECT_STREQ(e.what(), msg::kPortBusy);
    }
    EXPECT_EQ(Shown(), Trace{"open COM2"});
    EXPECT_FALSE(timer.Running());
    EXPECT_FALSE(frm.Transmitting());
    EXPECT_TRUE(Queued());

    log.clear();
    EXPECT_NO_THROW(Block(60));
    EXPECT_NO_THROW(Block(20));
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(frm.view.micLevel, 20);

    Block(19);
    comm.FailOpen(0);
    Block(20);
    EXPECT_EQ(Shown(), kKeying);
}

// The sound server dies while VOX holds the line: its last, loud block counts as silence, one
// report is made, and the next release tick releases. Capture comes back by itself, quietly, at
// a change of the device list or at the next retry of the 150 ms ticks, and VOX keys again.
TEST_F(Vox, ADeadStreamReleasesAtTheNextTickAndCaptureComesBackByItself) {
    Block(50);
    ASSERT_TRUE(frm.Transmitting());
    log.clear();
    wave.fail.insert("AddBuffer");
    try {
        Block(90);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), msg::kBufferError);
    }
    EXPECT_EQ(frm.view.micLevel, 0);
    EXPECT_TRUE(frm.Transmitting());
    frm.sTimer_DelayTimer();
    EXPECT_EQ(Shown(), kRelease);
    EXPECT_FALSE(frm.Transmitting());

    // The server is still away: the retries fail without a word.
    wave.devices = 0;
    wave.calls.clear();
    frm.InputDevicesChanged();
    for (int i = 0; i < 40; ++i) EXPECT_NO_THROW(frm.WatchTick());
    EXPECT_EQ(std::count(wave.calls.begin(), wave.calls.end(), "GetNumDevs"), 3);
    EXPECT_FALSE(Queued());

    // Back: the next retry starts capture, and speech keys again.
    wave.devices = 1;
    wave.fail.clear();
    for (int i = 0; i < 20 && !Queued(); ++i) frm.WatchTick();
    ASSERT_TRUE(Queued());
    log.clear();
    Block(30);
    EXPECT_EQ(Shown(), kKeying);
}

// The sound server is still being reached when the window starts.
class VoxBeforeTheAnswer : public Vox {
public:
    void SetUp() override {
        wave.settled = false;
        Vox::SetUp();
    }
    bool Opened() const { return std::count(wave.calls.begin(), wave.calls.end(), "Open") > 0; }
};

TEST_F(VoxBeforeTheAnswer, TheStartWaitsForTheInputsAndVoxKeysOnceTheyAreListed) {
    for (int i = 0; i < 40; ++i) EXPECT_NO_THROW(frm.WatchTick());
    frm.InputDevicesChanged();
    EXPECT_FALSE(Opened());
    EXPECT_TRUE(frm.WatchNeeded());  // the watch looks for the answer

    wave.settled = true;
    frm.InputDevicesChanged();
    ASSERT_TRUE(Queued());
    Block(30);
    EXPECT_EQ(Shown(), kKeying);
}

TEST_F(VoxBeforeTheAnswer, NoInputFoundByTheWatchIsReportedOnceThenTriedQuietly) {
    wave.settled = true;
    wave.devices = 0;
    try {
        frm.WatchTick();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), msg::kNoInputDevice);
    }
    for (int i = 0; i < 40; ++i) EXPECT_NO_THROW(frm.WatchTick());
    EXPECT_FALSE(Opened());
    wave.devices = 1;
    for (int i = 0; i < 20 && !Queued(); ++i) frm.WatchTick();
    EXPECT_TRUE(Queued());
}

TEST_F(Vox, ADeviceChangeWhileCapturingChangesNothing) {
    wave.calls.clear();
    frm.InputDevicesChanged();
    for (int i = 0; i < 40; ++i) frm.WatchTick();
    EXPECT_TRUE(wave.calls.empty());
    EXPECT_TRUE(Queued());
}

// A Windows input whose buffers stop coming back (a hung driver, a device pulled while queued)
// never sends again on that stream and raises no error: the watch, which runs while VOX listens
// to such an input, finds the stall by the time of the last block, closes the stream and opens a
// new one, with one report. While the input stays stalled it is tried every 3 s, quietly.
TEST_F(Vox, AnInputStalledForGoodIsOpenedAnewByTheWatchWithOneReport) {
    wave.stallsForGood = true;
    ASSERT_TRUE(frm.WatchNeeded());  // VOX listens: nothing else would notice while idle
    Block(60);
    ASSERT_TRUE(frm.Transmitting());
    wave.calls.clear();
    clock.now += 150;
    frm.WatchTick();
    clock.now += 106;  // two block periods: not yet a stall
    frm.WatchTick();
    EXPECT_TRUE(wave.calls.empty());

    clock.now += 1;
    try {
        frm.WatchTick();
        ADD_FAILURE() << "the stall was not reported";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), msg::kCaptureStalled);
    }
    EXPECT_EQ(wave.Count("Close"), 1);
    EXPECT_EQ(wave.Count("Open"), 1);
    EXPECT_LT(std::find(wave.calls.begin(), wave.calls.end(), "Close"),
              std::find(wave.calls.begin(), wave.calls.end(), "Open"));
    // The level the stalled stream left does not hold the line.
    log.clear();
    EXPECT_NO_THROW(frm.sTimer_DelayTimer());
    EXPECT_EQ(Shown(), kRelease);

    // The new stream sends nothing either: tried again every 3 s (20 ticks), without a word.
    for (int retry = 0; retry < 2; ++retry) {
        wave.calls.clear();
        for (int i = 0; i < 19; ++i) {
            clock.now += 150;
            EXPECT_NO_THROW(frm.WatchTick());
        }
        EXPECT_TRUE(wave.calls.empty()) << "retry " << retry;
        clock.now += 150;
        EXPECT_NO_THROW(frm.WatchTick());
        EXPECT_EQ(wave.Count("Open"), 1) << "retry " << retry;
    }

    // Sound comes on the latest stream: VOX keys again, and a new stall is a new report.
    log.clear();
    Block(60);
    EXPECT_EQ(Shown(), kKeying);
    clock.now += 300;
    EXPECT_THROW(frm.WatchTick(), Exception);
}

// A stream opened anew (VOX ticked takes blocks in parts) may take longer than two block periods
// to hand back its first block under a slow driver: no report, and no new stream before 3 s.
TEST_F(Vox, AWindowsStreamOpenedAnewHasTimeToBegin) {
    wave.stallsForGood = true;
    SetVox(false);
    Block(0);
    SetVox(true);
    wave.calls.clear();
    for (int i = 0; i < 19; ++i) {
        clock.now += 150;
        EXPECT_NO_THROW(frm.WatchTick());
    }
    EXPECT_TRUE(wave.calls.empty());
    clock.now += 150;
    EXPECT_NO_THROW(frm.WatchTick());
    EXPECT_EQ(wave.Count("Open"), 1);
}

// A device that goes or comes leaves the stream of a Windows input stalled: the device change
// opens a new one at once, quietly. A stream that stalls and resumes by itself (a PulseAudio
// source suspended, a server frozen) is left alone, and with VOX off nothing watches for it.
TEST_F(Vox, ADeviceChangeOpensAnewOnlyAStreamStalledForGood) {
    struct Case {
        const char* name;
        bool stallsForGood;
        int64_t sinceBlockMs;
        bool reopened;
    };
    for (const Case& c :
         {Case{"stalled for good", true, 257, true}, Case{"not yet stalled", true, 256, false},
          Case{"stalled, resumes by itself", false, 5000, false}}) {
        SCOPED_TRACE(c.name);
        wave.stallsForGood = c.stallsForGood;
        SetVox(false);
        EXPECT_FALSE(frm.WatchNeeded());
        Block(0);
        wave.calls.clear();
        clock.now += c.sinceBlockMs;
        EXPECT_NO_THROW(frm.InputDevicesChanged());
        EXPECT_EQ(wave.Count("Open"), c.reopened ? 1 : 0);
        EXPECT_TRUE(Queued());
        SetVox(true);
        EXPECT_EQ(frm.WatchNeeded(), c.stallsForGood);
    }
}

TEST_F(Vox, AReleaseByAnyTriggerStopsTheReleaseTimer) {
    Block(30);
    SetVox(false);
    log.clear();
    frm.btnPTTClick();  // released by the button
    EXPECT_EQ(Shown(), (Trace{"RTS off", "close", "timer stop"}));
    EXPECT_FALSE(timer.Running());

    SetVox(true);
    log.clear();
    Block(30);  // a stale timer would keep VOX from keying
    EXPECT_EQ(Shown(), kKeying);
}

TEST_F(Vox, TickingVoxWhileKeyedByTheButtonLetsVoxRelease) {
    SetVox(false);
    frm.btnPTTClick();
    ASSERT_TRUE(frm.Transmitting());
    log.clear();

    SetVox(true);
    EXPECT_EQ(Shown(), Trace{"timer start 500"});
    Block(0);
    log.clear();
    frm.sTimer_DelayTimer();
    EXPECT_EQ(Shown(), kRelease);
}

}  // namespace
}  // namespace brelvia
