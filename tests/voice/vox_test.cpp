// The main window's VOX rule and release tick, driven block by block through MMWimData with the
// audio device, the serial port, the timer and the rest of the system replaced by doubles.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "app/frmmain.h"
#include "tests/voice/fake_wavein.h"

namespace brelvia {
namespace {

using Trace = std::vector<std::string>;

// The release timer and the serial port write into one trace, so their order shows.
class FakeTimer : public ITimer {
public:
    explicit FakeTimer(Trace& trace) : FTrace(trace) {}
    void Start(unsigned periodMs) override {
        running = true;
        FTrace.push_back("timer start " + std::to_string(periodMs));
    }
    void Stop() override {
        running = false;
        FTrace.push_back("timer stop");
    }
    bool Running() const override { return running; }
    bool running = true;  // created running, as the form stores it

private:
    Trace& FTrace;
};

class FakeComm : public ICommApi {
public:
    explicit FakeComm(Trace& trace) : FTrace(trace) {}
    uint32_t openError = 0;  // non-zero: CreateFile fails with this error

    TCommHandle CreateFile(const std::string& path) override {
        FTrace.push_back("open " + path.substr(4));
        return openError == 0 ? 7 : INVALID_HANDLE_VALUE;
    }
    uint32_t GetLastError() override { return openError; }
    bool SetupComm(TCommHandle, int32_t, int32_t) override { return true; }
    bool SetCommState(TCommHandle, const TDCB&) override { return true; }
    bool SetCommTimeouts(TCommHandle, const TCOMMTIMEOUTS&) override { return true; }
    bool EscapeCommFunction(TCommHandle, uint32_t func) override {
        if (func == SETRTS) FTrace.push_back("RTS on");
        if (func == CLRRTS) FTrace.push_back("RTS off");
        return true;
    }
    bool PurgeComm(TCommHandle, uint32_t) override { return true; }
    bool GetCommModemStatus(TCommHandle, uint32_t& status) override {
        status = 0;
        return true;
    }
    bool CloseHandle(TCommHandle) override {
        FTrace.push_back("close");
        return true;
    }

private:
    Trace& FTrace;
};

class OnePort : public IPortSource {
public:
    int32_t RegOpenKey() override { return ERROR_SUCCESS; }
    int32_t RegEnumValue(uint32_t index, uint32_t, uint32_t, std::string& name,
                         std::string& data) override {
        if (index > 0) return ERROR_NO_MORE_ITEMS;
        name = "\\Device\\Serial0";
        data = std::string("COM2") + '\0';
        return ERROR_SUCCESS;
    }
    void RegCloseKey() override {}
};

class NoKeys : public IKeyState {
public:
    int16_t GetAsyncKeyState(int) override { return 0; }
};

// A first run: no settings file, nothing is written.
class NoProfile : public IProfile {
public:
    std::string Path() const override { return "/nonexistent/ptt.ini"; }
    bool Exists() const override { return false; }
    std::string GetString(const std::string&, const std::string&, const std::string& def,
                          size_t) override {
        return def;
    }
    bool WriteString(const std::string&, const std::string&, const std::string&) override {
        return true;
    }
    bool Flush() override { return true; }
};

class Vox : public ::testing::Test {
protected:
    void SetUp() override {
        frm.FormCreate();
        frm.view.portIndex = 0;
        frm.view.rtsChosen = true;
        frm.view.setSensitivity(20);
        frm.view.setDelayLevel(500);
        SetVox(true);
        trace.clear();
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
        wave.Return(bytes);
        frm.MMWimData();
    }
    bool Queued() const { return wave.queued != nullptr; }

    Trace trace;
    FakeComm comm{trace};
    OnePort ports;
    test::FakeWaveIn wave;
    NoKeys keys;
    NoProfile profile;
    FakeTimer timer{trace};
    TfrmMain frm{TServices{comm, ports, wave, keys, profile, timer}};
};

const Trace kKeying = {"open COM2", "RTS on", "timer start 500"};
const Trace kRelease = {"timer stop", "RTS off", "close", "timer stop"};

TEST_F(Vox, LevelEqualToTheSensitivityKeysAndStartsTheReleaseTimer) {
    Block(19);
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(frm.view.micLevel, 19);

    Block(20);
    EXPECT_EQ(trace, kKeying);
    EXPECT_TRUE(frm.FTransmitting);
    EXPECT_EQ(frm.view.pttCaption, kCaptionKeyed);
    EXPECT_TRUE(Queued());
}

TEST_F(Vox, LoudBlocksWhileKeyedChangeNothing) {
    Block(50);
    trace.clear();
    Block(80);
    Block(20);
    EXPECT_TRUE(trace.empty());
    EXPECT_TRUE(Queued());
}

TEST_F(Vox, TickReleasesOnlyWhenTheLatestLevelIsBelowTheSensitivity) {
    Block(60);
    Block(5);
    Block(20);  // only the latest block counts, and equal is not below
    trace.clear();
    frm.sTimer_DelayTimer();
    EXPECT_TRUE(trace.empty());
    EXPECT_TRUE(frm.FTransmitting);

    Block(19);
    frm.sTimer_DelayTimer();
    // The tick stops the timer before it presses the toggle; the release stops it again.
    EXPECT_EQ(trace, kRelease);
    EXPECT_FALSE(frm.FTransmitting);
    EXPECT_FALSE(timer.Running());

    trace.clear();
    Block(20);  // armed again at once
    EXPECT_EQ(trace, kKeying);
}

TEST_F(Vox, ReleaseTimerPeriodIsTheDelayAtEachStart) {
    Block(20);
    Block(0);
    frm.sTimer_DelayTimer();
    frm.view.setDelayLevel(1500);
    trace.clear();
    Block(20);
    EXPECT_EQ(trace, (Trace{"open COM2", "RTS on", "timer start 1500"}));
}

TEST_F(Vox, UntickedWhileKeyedStillReleasesAtTheFirstQuietTick) {
    Block(40);
    SetVox(false);
    Block(3);
    trace.clear();
    frm.sTimer_DelayTimer();
    EXPECT_EQ(trace, kRelease);
}

TEST_F(Vox, OffKeepsTheBarMovingAndNeverKeys) {
    SetVox(false);
    Block(100);
    EXPECT_EQ(frm.view.micLevel, 100);
    EXPECT_TRUE(trace.empty());
    EXPECT_TRUE(Queued());
}

// A keying that fails is reported once per held voice; capture goes on and VOX tries again
// after a quiet block.
TEST_F(Vox, FailedKeyingReportsOncePerHeldVoiceAndCaptureCarriesOn) {
    comm.openError = ERROR_ACCESS_DENIED;
    try {
        Block(50);
        FAIL() << "no exception";
    } catch (const EComPort& e) {
        EXPECT_STREQ(e.what(), msg::PortBusy);
    }
    EXPECT_EQ(trace, Trace{"open COM2"});
    EXPECT_FALSE(timer.Running());
    EXPECT_FALSE(frm.FTransmitting);
    EXPECT_TRUE(Queued());

    trace.clear();
    EXPECT_NO_THROW(Block(60));
    EXPECT_NO_THROW(Block(20));
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(frm.view.micLevel, 20);

    Block(19);
    comm.openError = 0;
    Block(20);
    EXPECT_EQ(trace, kKeying);
}

// The sound server dies while VOX holds the line: its last, loud block counts as silence, one
// report is made, and the next release tick releases. Capture comes back by itself, quietly, at
// a change of the device list or at the next retry of the 150 ms ticks, and VOX keys again.
TEST_F(Vox, ADeadStreamReleasesAtTheNextTickAndCaptureComesBackByItself) {
    Block(50);
    ASSERT_TRUE(frm.FTransmitting);
    trace.clear();
    wave.failures["AddBuffer"] = MMSYSERR_ERROR;
    try {
        Block(90);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), msg::BufferError);
    }
    EXPECT_EQ(frm.view.micLevel, 0);
    EXPECT_TRUE(frm.FTransmitting);
    frm.sTimer_DelayTimer();
    EXPECT_EQ(trace, kRelease);
    EXPECT_FALSE(frm.FTransmitting);

    // The server is still away: the retries fail without a word.
    wave.devices = 0;
    wave.calls.clear();
    frm.InputDevicesChanged();
    for (int i = 0; i < 40; ++i) EXPECT_NO_THROW(frm.WatchTick());
    EXPECT_EQ(std::count(wave.calls.begin(), wave.calls.end(), "GetNumDevs"), 3);
    EXPECT_FALSE(Queued());

    // Back: the next retry starts capture, and speech keys again.
    wave.devices = 1;
    wave.failures.clear();
    for (int i = 0; i < 20 && !Queued(); ++i) frm.WatchTick();
    ASSERT_TRUE(Queued());
    trace.clear();
    Block(30);
    EXPECT_EQ(trace, kKeying);
}

TEST_F(Vox, ADeviceChangeWhileCapturingChangesNothing) {
    wave.calls.clear();
    frm.InputDevicesChanged();
    for (int i = 0; i < 40; ++i) frm.WatchTick();
    EXPECT_TRUE(wave.calls.empty());
    EXPECT_TRUE(Queued());
}

TEST_F(Vox, AReleaseByAnyTriggerStopsTheReleaseTimer) {
    Block(30);
    SetVox(false);
    trace.clear();
    frm.btnPTTClick();  // released by the button
    EXPECT_EQ(trace, (Trace{"RTS off", "close", "timer stop"}));
    EXPECT_FALSE(timer.Running());

    SetVox(true);
    trace.clear();
    Block(30);  // a stale timer would keep VOX from keying
    EXPECT_EQ(trace, kKeying);
}

TEST_F(Vox, TickingVoxWhileKeyedByTheButtonLetsVoxRelease) {
    SetVox(false);
    frm.btnPTTClick();
    ASSERT_TRUE(frm.FTransmitting);
    trace.clear();

    SetVox(true);
    EXPECT_EQ(trace, Trace{"timer start 500"});
    Block(0);
    trace.clear();
    frm.sTimer_DelayTimer();
    EXPECT_EQ(trace, kRelease);
}

}  // namespace
}  // namespace brelvia
