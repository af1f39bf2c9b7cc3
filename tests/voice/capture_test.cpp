#include "voice/capture.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <vector>

#include "core/exception.h"
#include "tests/support/fake_wavein.h"

namespace brelvia {
namespace {

using test::TFakeWaveIn;
using Calls = std::vector<std::string>;

// ---- Level ----

TEST(PeakToLevel, HalvesGoToTheEvenNeighbour) {
    const std::vector<std::pair<int, int>> table = {{0, 0},    {1, 1},    {13, 10},  {16, 12},
                                                    {32, 25},  {48, 38},  {64, 50},  {80, 62},
                                                    {102, 80}, {112, 88}, {127, 99}, {128, 100}};
    for (const auto& [peak, level] : table) EXPECT_EQ(PeakToLevel(peak), level) << "peak " << peak;
}

TEST(PeakToLevel, EveryLevelIsReachableInOrder) {
    std::set<int> levels;
    int previous = 0;
    for (int peak = 0; peak <= 128; ++peak) {
        const int level = PeakToLevel(peak);
        EXPECT_GE(level, previous);
        previous = level;
        levels.insert(level);
    }
    EXPECT_EQ(levels.size(), 101u);
}

struct BlockCase {
    const char* name;
    uint32_t flags;
    uint32_t bytesRecorded;
    std::vector<std::pair<size_t, uint8_t>> samples;  // positions that are not 128
    int level;
};

class BlockLevelTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BlockLevelTest, ReadsOnlyWhatCameBackDoneAndPrepared) {
    const BlockCase& c = GetParam();
    std::vector<uint8_t> buffer(kBlockSamples, 128);
    for (const auto& [at, value] : c.samples) buffer[at] = value;
    TWaveHdr hdr;
    hdr.lpData = buffer.data();
    hdr.dwBufferLength = kBlockSamples;
    hdr.dwBytesRecorded = c.bytesRecorded;
    hdr.dwFlags = c.flags;
    EXPECT_EQ(BlockLevel(hdr), c.level);
}

constexpr uint32_t kDone = WHDR_DONE | WHDR_PREPARED;

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockLevelTest,
    ::testing::Values(BlockCase{"Silence", kDone, 1024, {}, 0},
                      BlockCase{"SampleZeroIsFullScale", kDone, 1024, {{500, 0}}, 100},
                      BlockCase{"Sample255", kDone, 1024, {{3, 255}}, 99},
                      BlockCase{
                          "LoudestOfSeveral", kDone, 1024, {{1, 100}, {2, 208}, {3, 140}}, 62},
                      BlockCase{"OnlyRecordedBytesCount", kDone, 10, {{9, 144}, {10, 0}}, 12},
                      BlockCase{"RecordedPastTheBufferIsCapped", kDone, 5000, {{1023, 0}}, 100},
                      BlockCase{"OneByteRecorded", kDone, 1, {{0, 0}}, 0},
                      BlockCase{"NothingRecorded", kDone, 0, {{0, 0}}, 0},
                      BlockCase{"DoneButUnprepared", WHDR_DONE, 1024, {{0, 0}}, 0},
                      BlockCase{"PreparedButNotDone", WHDR_PREPARED, 1024, {{0, 0}}, 0},
                      BlockCase{"ExtraFlag", kDone | 0x4, 1024, {{0, 0}}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Start ----

TEST(CaptureStart, OpensEightBitMonoAt8000AndQueuesOneZeroedBuffer) {
    TFakeWaveIn wave;
    TCapture capture(wave);
    capture.Start();

    EXPECT_EQ(wave.calls, (Calls{"GetNumDevs", "Open", "PrepareHeader", "Start", "AddBuffer"}));
    EXPECT_EQ(wave.format.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(wave.format.nChannels, 1);
    EXPECT_EQ(wave.format.nSamplesPerSec, 8000u);
    EXPECT_EQ(wave.format.wBitsPerSample, 8);
    EXPECT_EQ(wave.format.nBlockAlign, 1);
    EXPECT_EQ(wave.format.nAvgBytesPerSec, 8000u);
    EXPECT_EQ(wave.format.cbSize, 0);

    const TWaveHdr& h = capture.Header();
    EXPECT_EQ(wave.queued, &h);
    EXPECT_EQ(h.dwBufferLength, 1024u);
    EXPECT_EQ(h.dwFlags, WHDR_PREPARED);
    EXPECT_EQ(h.dwBytesRecorded, 0u);
    ASSERT_NE(h.lpData, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(h.lpData, h.lpData + 1024), std::vector<uint8_t>(1024, 0));
    capture.Stop();
}

struct StartFailure {
    const char* name;
    std::string failing;  // call that fails; empty: no device
    const char* message;
    Calls calls;  // everything done before the failure is reported
    bool buffer;  // the buffer was allocated
};

class CaptureStartFailure : public ::testing::TestWithParam<StartFailure> {};

TEST_P(CaptureStartFailure, RaisesTheStepsMessageAndLeavesTheRestForStop) {
    const StartFailure& c = GetParam();
    TFakeWaveIn wave;
    if (c.failing.empty())
        wave.devices = 0;
    else
        wave.fail.insert(c.failing);
    TCapture capture(wave);

    try {
        capture.Start();
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), c.message);
    }
    // Nothing is closed or undone at the failure: whatever was opened stays open.
    EXPECT_EQ(wave.calls, c.calls);
    EXPECT_EQ(capture.Header().lpData != nullptr, c.buffer);

    // The close runs every stop step whatever the state reached.
    wave.fail.clear();
    wave.calls.clear();
    capture.Stop();
    EXPECT_EQ(wave.calls, (Calls{"Reset", "UnprepareHeader", "Close"}));
    EXPECT_EQ(capture.Header().lpData, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, CaptureStartFailure,
    ::testing::Values(StartFailure{"NoDevice", "", msg::kNoInputDevice, {"GetNumDevs"}, false},
                      StartFailure{
                          "Open", "Open", msg::kCannotOpenInput, {"GetNumDevs", "Open"}, false},
                      StartFailure{"Prepare",
                                   "PrepareHeader",
                                   msg::kCannotPrepare,
                                   {"GetNumDevs", "Open", "PrepareHeader"},
                                   true},
                      StartFailure{"Start",
                                   "Start",
                                   msg::kCannotStart,
                                   {"GetNumDevs", "Open", "PrepareHeader", "Start"},
                                   true},
                      StartFailure{"Queue",
                                   "AddBuffer",
                                   msg::kBufferError,
                                   {"GetNumDevs", "Open", "PrepareHeader", "Start", "AddBuffer"},
                                   true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CaptureStartMessages, AreTheProgramsTexts) {
    EXPECT_STREQ(msg::kNoInputDevice, "Не найдено устройств ввода");
    EXPECT_STREQ(msg::kCannotOpenInput, "Невозможно открыть устройство ввода");
    EXPECT_STREQ(msg::kCannotPrepare, "Невозможно создать буфер чтения данных");
    EXPECT_STREQ(msg::kCannotStart, "Невозможно начать чтение данных");
    EXPECT_STREQ(msg::kBufferError, "Ошибка работы с буфером данных");
}

// ---- Blocks ----

class CaptureBlock : public ::testing::Test {
public:
    void SetUp() override {
        capture.Start();
        wave.calls.clear();
    }
    void TearDown() override {
        wave.fail.clear();
        capture.Stop();
    }
    // Hands the block to capture and returns the level its handler saw (-1: not called).
    int Handle() {
        int seen = -1;
        capture.Block([&](int level) { seen = level; });
        return seen;
    }
    std::vector<uint8_t> Loud(size_t n, uint8_t peakSample) {
        std::vector<uint8_t> b(n, 128);
        if (n > 0) b[n - 1] = peakSample;
        return b;
    }

    TFakeWaveIn wave;
    TCapture capture{wave};
};

TEST_F(CaptureBlock, LevelGoesToTheHandlerThenTheSameBufferIsQueuedAgain) {
    const uint8_t* buffer = capture.Header().lpData;
    wave.Return(Loud(1024, 208));
    EXPECT_EQ(Handle(), 62);
    EXPECT_EQ(wave.calls, Calls{"AddBuffer"});
    EXPECT_EQ(wave.queued, &capture.Header());
    EXPECT_EQ(capture.Header().lpData, buffer);

    wave.Return(Loud(1024, 128));  // silence: only this block counts
    EXPECT_EQ(Handle(), 0);
}

TEST_F(CaptureBlock, TooShortOrUnpreparedBlocksGiveZeroAndAreStillQueued) {
    for (size_t n : {0u, 1u}) {
        wave.Return(Loud(n, 0));
        EXPECT_EQ(Handle(), 0) << n << " bytes";
        EXPECT_EQ(wave.queued, &capture.Header());
    }
    wave.Return(Loud(1024, 0));
    wave.lastSeen->dwFlags = WHDR_DONE;  // came back unprepared
    EXPECT_EQ(Handle(), 0);
    EXPECT_EQ(wave.queued, &capture.Header());
}

// The stream died (the sound server went away) and handed back a loud last block: that is no
// longer the microphone, so it counts as silence; the death is raised once.
TEST_F(CaptureBlock, ARefusedRequeueIsADeadStreamHeardAsSilenceAndReportedOnce) {
    EXPECT_TRUE(capture.Running());
    wave.Return(Loud(1024, 0));
    wave.fail.insert("AddBuffer");
    int seen = -1;
    try {
        capture.Block([&](int level) { seen = level; });
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), msg::kBufferError);
    }
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(wave.queued, nullptr);
    EXPECT_FALSE(capture.Running());
}

// After the death, a restart stops what is left and starts afresh, quietly: a failure to start,
// or a new stream that dies before its first block, reports nothing. A stream that was heard
// and then dies is reported again.
TEST_F(CaptureBlock, RestartAfterADeathIsQuietUntilTheNewStreamIsHeard) {
    wave.Return(Loud(1024, 0));
    wave.fail.insert("AddBuffer");
    EXPECT_THROW(Handle(), Exception);

    // No device yet: nothing opens, nothing is reported.
    wave.fail.clear();
    wave.devices = 0;
    wave.calls.clear();
    EXPECT_FALSE(capture.Restart());
    EXPECT_EQ(wave.calls, (Calls{"Reset", "UnprepareHeader", "Close", "GetNumDevs"}));
    EXPECT_FALSE(capture.Running());

    // A device, but its stream dies at once (handed back empty, refused again): still quiet.
    wave.devices = 1;
    EXPECT_TRUE(capture.Restart());
    EXPECT_TRUE(capture.Running());
    wave.Return({});
    wave.fail.insert("AddBuffer");
    EXPECT_EQ(Handle(), 0);
    EXPECT_FALSE(capture.Running());

    // The next restart is heard: the level comes through, and a later death is reported.
    wave.fail.clear();
    wave.calls.clear();
    EXPECT_TRUE(capture.Restart());
    EXPECT_EQ(wave.calls, (Calls{"Reset", "UnprepareHeader", "Close", "GetNumDevs", "Open",
                                 "PrepareHeader", "Start", "AddBuffer"}));
    wave.Return(Loud(1024, 208));
    EXPECT_EQ(Handle(), 62);
    wave.Return(Loud(1024, 208));
    wave.fail.insert("AddBuffer");
    EXPECT_THROW(Handle(), Exception);
}

// A buffer the old device did not surely give back is never handed to the new stream.
TEST_F(CaptureBlock, RestartNeverReusesABufferTheOldDeviceMayStillHold) {
    const uint8_t* old = capture.Header().lpData;
    wave.fail.insert("Reset");
    capture.Stop();
    wave.fail.clear();
    wave.queued = nullptr;  // the stuck device lets go of nothing; the new one starts empty
    EXPECT_TRUE(capture.Restart());
    EXPECT_NE(capture.Header().lpData, nullptr);
    EXPECT_NE(capture.Header().lpData, old);
}

TEST_F(CaptureBlock, HandlerErrorPassesOnAfterTheBufferIsQueuedAgain) {
    wave.Return(Loud(1024, 0));
    EXPECT_THROW(capture.Block([](int) { throw std::runtime_error("toggle failed"); }),
                 std::runtime_error);
    EXPECT_EQ(wave.calls, Calls{"AddBuffer"});
    EXPECT_EQ(wave.queued, &capture.Header());
}

TEST_F(CaptureBlock, HandlerErrorIsNotHiddenByAFailedRequeue) {
    wave.Return(Loud(1024, 0));
    wave.fail.insert("AddBuffer");
    try {
        capture.Block([](int) { throw std::runtime_error("toggle failed"); });
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "toggle failed");
    }
}

// ---- Stop ----

TEST_F(CaptureBlock, StopResetsUnpreparesFreesAndCloses) {
    capture.Stop();
    EXPECT_TRUE(capture.StopRequested());
    EXPECT_EQ(wave.calls, (Calls{"Reset", "UnprepareHeader", "Close"}));
    EXPECT_EQ(capture.Header().lpData, nullptr);

    // The block the reset handed back: found unprepared, so neither read nor queued again.
    wave.calls.clear();
    EXPECT_EQ(Handle(), 0);
    EXPECT_TRUE(wave.calls.empty());
}

// A capture that goes away without Stop (the session ended) stops the device before its buffer
// is freed; a sanitizer build reports the buffer as leaked if it is kept instead.
TEST(CaptureLifetime, DestroyingARunningCaptureStopsTheDeviceFirst) {
    TFakeWaveIn wave;
    {
        TCapture capture{wave};
        capture.Start();
        wave.calls.clear();
    }
    EXPECT_EQ(wave.calls, (Calls{"Reset", "UnprepareHeader", "Close"}));
}

TEST_F(CaptureBlock, BlockInHandAfterStopIsNotQueuedAgain) {
    wave.Return(Loud(1024, 0));
    capture.StopQueuing();
    EXPECT_EQ(Handle(), 100);
    EXPECT_TRUE(wave.calls.empty());
}

class CaptureStopFailure : public CaptureBlock,
                           public ::testing::WithParamInterface<const char*> {};

TEST_P(CaptureStopFailure, KeepsTheBufferTheDeviceMayStillWrite) {
    uint8_t* buffer = capture.Header().lpData;
    wave.fail.insert(GetParam());
    capture.Stop();
    EXPECT_EQ(wave.calls, (Calls{"Reset", "UnprepareHeader", "Close"}));

    // The device writes late; the memory is still the capture's buffer (a sanitizer build
    // would catch a write into freed memory here).
    EXPECT_EQ(capture.Header().lpData, buffer);
    if (wave.queued != nullptr)
        wave.WriteHeld(7);
    else
        buffer[0] = 7;
    EXPECT_EQ(capture.Header().lpData[0], 7);
    EXPECT_EQ(capture.Header().dwBufferLength, 1024u);

    // The message the stop may still bring queues nothing.
    wave.calls.clear();
    capture.Block([](int) {});
    EXPECT_TRUE(wave.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Steps, CaptureStopFailure, ::testing::Values("Reset", "UnprepareHeader"));

// ---- Parts ----

// While VOX listens a block comes as eight buffers of 128 samples, queued in order over one
// allocation; each part's level goes out as it comes, the block's loudest at its end.
TEST(CaptureParts, EightPartsQueuedInOrderAndTheBlockIsItsLoudestPart) {
    TFakeWaveIn wave;
    TCapture capture(wave);
    capture.SetParts(true);
    capture.Start();
    EXPECT_EQ(wave.bufferBytes, kPartSamples);
    ASSERT_EQ(capture.Buffers(), kPartsPerBlock);
    EXPECT_EQ(wave.Count("PrepareHeader"), 8);
    EXPECT_EQ(wave.Count("AddBuffer"), 8);
    for (size_t i = 1; i < kPartsPerBlock; ++i)
        EXPECT_EQ(capture.Header(i).lpData, capture.Header(0).lpData + i * kPartSamples);

    std::vector<int> parts, blocks;
    const auto handle = [&] {
        capture.Block([&](int l) { blocks.push_back(l); }, [&](int l) { parts.push_back(l); });
    };
    for (int peak : {0, 64, 16, 0, 0, 0, 0, 32, 128}) {
        wave.ReturnPeak(peak);
        handle();
    }
    EXPECT_EQ(parts, (std::vector<int>{0, 50, 12, 0, 0, 0, 0, 100}));
    EXPECT_EQ(blocks, std::vector<int>{50});
    capture.Stop();
}

// A restart (another input, VOX switched) posts notifications for the buffers the stop handed
// back; they arrive when the new stream's buffers are queued and must neither read nor queue
// them.
TEST(CaptureParts, NotificationsOfTheOldStreamFindTheNewOnesBuffersQueued) {
    TFakeWaveIn wave;
    TCapture capture(wave);
    capture.SetParts(true);
    capture.Start();
    EXPECT_TRUE(capture.Restart("mic"));
    wave.calls.clear();
    int seen = 0;
    for (int i = 0; i < 8; ++i) capture.Block([&](int) { ++seen; }, [&](int) { ++seen; });
    EXPECT_EQ(seen, 0);
    EXPECT_TRUE(wave.calls.empty());
    // A notification that finds more than one buffer back handles each of them.
    wave.ReturnPeak(0);
    wave.ReturnPeak(0);
    capture.Block([&](int) { ++seen; }, [&](int) { ++seen; });
    EXPECT_EQ(seen, 2);
    EXPECT_EQ(wave.Count("AddBuffer"), 2);
    capture.Stop();
}

TEST(CaptureInput, ANamedInputThatIsNotThereIsReportedByItsName) {
    TFakeWaveIn wave;
    TCapture capture(wave);
    try {
        capture.Start("headset");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), std::string(msg::kChosenInputAbsent) + "headset");
    }
    EXPECT_EQ(wave.device, "headset");
    EXPECT_FALSE(capture.Running());
    EXPECT_NO_THROW(capture.Start("mic"));
    EXPECT_TRUE(capture.Running());
    capture.Stop();
}

// An input unplugged: the stream's death is no failure of the buffers; the caller names it.
TEST_F(CaptureBlock, AnInputThatWentAwayIsGoneNotABufferError) {
    wave.Return(Loud(1024, 0));
    wave.fail.insert("AddBuffer");
    wave.codes["AddBuffer"] = MMSYSERR_NODRIVER;
    EXPECT_EQ(Handle(), 0);
    EXPECT_FALSE(capture.Running());
    EXPECT_TRUE(capture.Gone());
    wave.fail.clear();
    EXPECT_TRUE(capture.Restart());
    EXPECT_FALSE(capture.Gone());
}

}  // namespace
}  // namespace brelvia
