// The PulseAudio backend against a private sound server whose default input is whatever is
// played into its null sink: PulseAudio (skipped where it is not installed), or PipeWire with its
// PulseAudio service (failed where it cannot start: CI installs it).
#include "voice/wavein_pulse.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "core/exception.h"
#include "tests/voice/pulse_server.h"
#include "voice/capture.h"

namespace brelvia {
namespace {

// Runs the event loop until `done`; the guard only keeps a broken backend from hanging the run.
template <typename F>
bool RunUntil(F done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return done();
}

// A 16-bit mono WAV of a full-scale 440 Hz tone.
void WriteTone(const std::string& path, int seconds) {
    const uint32_t rate = 8000, samples = rate * static_cast<uint32_t>(seconds);
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF", 4);
    u32(36 + samples * 2);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(samples * 2);
    for (uint32_t i = 0; i < samples; ++i)
        u16(static_cast<uint16_t>(
            static_cast<int16_t>(32000 * std::sin(i * 2 * M_PI * 440 / rate))));
}

class WaveInPulse : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        server = std::make_unique<test::PulseServer>(BRELVIA_PULSE_SCRIPT);
        if (server->Started()) setenv("PULSE_SERVER", server->server.c_str(), 1);
    }
    static void TearDownTestSuite() { server.reset(); }
    void SetUp() override {
        // A test before may have ended the server: each test starts with one.
        if (!server->Started() && !server->dir.empty()) server->Restart();
        if (!server->Started() && BRELVIA_SERVER_REQUIRED)
            FAIL() << "the private sound server did not start: " << BRELVIA_PULSE_SCRIPT;
        if (!server->Started()) GTEST_SKIP() << "no private PulseAudio (is pulseaudio installed?)";
        ASSERT_TRUE(Listed(wave));
    }
    void TearDown() override {
        server->Resume();
        capture.Stop();
        // The buffer the stop handed back arrives once more, and is not queued again.
        if (server->Started()) RunUntil([&] { return wave.QueuedCount() == 0; });
    }

    // What the capture saw of each block that came back, before handling it.
    struct Seen {
        uint32_t bytes;
        uint32_t flags;
        int level;
        std::string error;
    };
    // As the window does: no exception may leave a Qt slot.
    void OnBlock() {
        const TWaveHdr& h = capture.Header();
        Seen s{h.dwBytesRecorded, h.dwFlags, -1, {}};
        try {
            capture.Block([&](int level) { s.level = level; });
        } catch (const Exception& e) {
            s.error = e.what();
        }
        seen.push_back(s);
    }

    // The backend connects on its own thread: runs the event loop until it has listed inputs.
    static bool Listed(TWaveInPulse& w) {
        return RunUntil([&] { return w.GetNumDevs() > 0; });
    }

    static std::unique_ptr<test::PulseServer> server;
    std::vector<Seen> seen;
    struct Wave : TWaveInPulse {
        using TWaveInPulse::TWaveInPulse;
        int queued = 0;
        uint32_t AddBuffer(TWaveHdr& hdr) override {
            const uint32_t r = TWaveInPulse::AddBuffer(hdr);
            if (r == MMSYSERR_NOERROR) ++queued;
            return r;
        }
        int QueuedCount() const { return queued; }
    };
    int devicesChanged = 0;
    Wave wave{[this] {
                  --wave.queued;
                  OnBlock();
              },
              [this] { ++devicesChanged; }};
    TCapture capture{wave};
};

std::unique_ptr<test::PulseServer> WaveInPulse::server;

TEST_F(WaveInPulse, SilenceComesInFullBlocksOfLevelZero) {
    EXPECT_GE(wave.GetNumDevs(), 1u);
    capture.Start();
    ASSERT_TRUE(RunUntil([&] { return seen.size() >= 5; })) << seen.size() << " blocks";
    for (const Seen& s : seen) {
        EXPECT_EQ(s.bytes, kBlockSamples);
        EXPECT_EQ(s.flags, WHDR_DONE | WHDR_PREPARED);
        EXPECT_EQ(s.level, 0);
    }
    EXPECT_EQ(wave.QueuedCount(), 1);  // always one buffer with the device, never two
}

TEST_F(WaveInPulse, ALoudToneRaisesTheLevel) {
    const std::string wav = server->dir + "/tone.wav";
    WriteTone(wav, 3);
    capture.Start();
    ASSERT_TRUE(RunUntil([&] { return !seen.empty(); }));
    ASSERT_TRUE(server->Play(wav));
    ASSERT_TRUE(RunUntil([&] { return !seen.empty() && seen.back().level >= 80; }))
        << "last level " << seen.back().level;
}

TEST_F(WaveInPulse, ResetHandsTheQueuedBufferBackLater) {
    capture.Start();
    seen.clear();
    EXPECT_EQ(wave.Reset(), MMSYSERR_NOERROR);
    EXPECT_TRUE(seen.empty());  // announced through the event loop, not from inside Reset
    capture.StopQueuing();
    ASSERT_TRUE(RunUntil([&] { return seen.size() == 1; }));
    EXPECT_LE(seen[0].bytes, kBlockSamples);
    EXPECT_EQ(seen[0].flags, WHDR_DONE | WHDR_PREPARED);
}

TEST_F(WaveInPulse, QueueingIsRefusedForAQueuedOrUnpreparedBuffer) {
    capture.Start();
    TWaveHdr other;
    std::vector<uint8_t> buffer(kBlockSamples);
    other.lpData = buffer.data();
    other.dwBufferLength = kBlockSamples;
    EXPECT_NE(wave.AddBuffer(other), MMSYSERR_NOERROR);  // unprepared
    EXPECT_EQ(wave.PrepareHeader(other), MMSYSERR_NOERROR);
    // Another buffer queues behind the capture's, which cannot be queued twice.
    EXPECT_EQ(wave.AddBuffer(other), MMSYSERR_NOERROR);
    EXPECT_NE(wave.AddBuffer(const_cast<TWaveHdr&>(capture.Header())), MMSYSERR_NOERROR);
    capture.StopQueuing();
    EXPECT_EQ(wave.Reset(), MMSYSERR_NOERROR);
    EXPECT_EQ(other.dwFlags, WHDR_DONE | WHDR_PREPARED);
}

TEST_F(WaveInPulse, AServerThatGoesAwayStopsCaptureWithoutACrash) {
    capture.Start();
    ASSERT_TRUE(RunUntil([&] { return !seen.empty(); }));
    server->Kill();
    // The dead stream hands the buffer back and the re-queue fails, once; nothing comes after.
    ASSERT_TRUE(RunUntil([&] { return !seen.back().error.empty(); }));
    EXPECT_EQ(seen.back().error, msg::kBufferError);
    EXPECT_EQ(wave.QueuedCount(), 0);
}

TEST_F(WaveInPulse, CaptureComesBackFromAServerThatWasAwayLong) {
    capture.Start();
    ASSERT_TRUE(RunUntil([&] { return !seen.empty(); }));
    server->Kill();
    ASSERT_TRUE(RunUntil([&] { return !seen.back().error.empty(); }));
    EXPECT_FALSE(capture.Running());
    // Every attempt while the server is away fails quietly, and leaves nothing queued.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(capture.Restart());
        EXPECT_EQ(wave.QueuedCount(), 0);
    }
    ASSERT_TRUE(server->Restart());
    ASSERT_TRUE(Listed(wave));
    ASSERT_TRUE(capture.Restart());
    seen.clear();
    ASSERT_TRUE(RunUntil([&] { return seen.size() >= 3; })) << seen.size() << " blocks";
    for (const Seen& s : seen) {
        EXPECT_EQ(s.bytes, kBlockSamples);
        EXPECT_EQ(s.error, "");
    }
    EXPECT_EQ(wave.QueuedCount(), 1);
}

TEST_F(WaveInPulse, ASourceThatComesIsAnnouncedOnTheGuiThread) {
    EXPECT_GE(wave.GetNumDevs(), 1u);  // connected: the server's news is heard from now on
    const int before = devicesChanged;
    ASSERT_TRUE(server->Pactl("load-module module-null-sink sink_name=brelvia_other"));
    // A sink brings its monitor, a source: news, but not another input.
    ASSERT_TRUE(RunUntil([&] { return devicesChanged > before; }));
    EXPECT_EQ(wave.GetNumDevs(), 1u);
}

TEST_F(WaveInPulse, QuietPartsWakeNoOneTillTheirBlockEnds) {
    capture.SetParts(true);
    capture.SetWakeLevel(50);
    capture.Start();
    ASSERT_TRUE(RunUntil([&] { return seen.size() >= 5; })) << seen.size() << " notifications";
    // Each notification ends a block of silence; the parts before it came back unannounced.
    for (const Seen& s : seen) EXPECT_EQ(s.level, 0);
    capture.Stop();
    wave.queued = 0;  // the parts handed back unannounced were never counted back
}

TEST_F(WaveInPulse, AServerThatHangsIsWaitedForOnlyOnTheBackendsThread) {
    server->Hang();
    int news = 0;
    TWaveInPulse hung([] {}, [&] { ++news; });
    // The calls answer at once; the connection is still being made.
    EXPECT_FALSE(hung.Settled());
    EXPECT_EQ(hung.GetNumDevs(), 0u);
    TWaveInDevices devices;
    EXPECT_FALSE(hung.ListDevices(devices));
    // Unanswered for the answer time: away, and the next call that needs the server tries again.
    ASSERT_TRUE(RunUntil([&] { return hung.Settled(); }));
    EXPECT_EQ(news, 0);
    EXPECT_EQ(hung.GetNumDevs(), 0u);
    EXPECT_FALSE(hung.Settled());
    server->Resume();
    ASSERT_TRUE(RunUntil([&] { return news > 0; }));
    EXPECT_TRUE(hung.Settled());
    EXPECT_GE(hung.GetNumDevs(), 1u);
}

TEST_F(WaveInPulse, AStreamTheServerNeverSetsUpDiesAsAFailedOne) {
    server->Hang();
    // Opened on what the backend last heard; the set-up itself is left to its thread.
    capture.Start();
    EXPECT_TRUE(capture.Running());
    ASSERT_TRUE(RunUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen.back().error, msg::kBufferError);
    EXPECT_FALSE(capture.Running());
    EXPECT_FALSE(capture.Gone());
    EXPECT_EQ(wave.QueuedCount(), 0);
    // The server counts as away: capture comes back once it answers again.
    EXPECT_FALSE(capture.Restart());
    server->Resume();
    ASSERT_TRUE(Listed(wave));
    ASSERT_TRUE(capture.Restart());
    seen.clear();
    ASSERT_TRUE(RunUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen.back().error, "");
}

}  // namespace
}  // namespace brelvia

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
