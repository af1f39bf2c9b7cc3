#include "voice/vox.h"

#include <exception>

#include "core/exception.h"
#include "core/messages.h"

namespace brelvia {

TVox::TVox(IWaveIn& wave, ITimer& releaseTimer) : FReleaseTimer(releaseTimer), FCapture(wave) {}

void TVox::StartCapture(int64_t nowMs) {
    FCaptureWanted = true;
    FLastBlockAt = nowMs;
    FCapture.Start();
}

void TVox::StopCapture() {
    FCaptureWanted = false;
    FCapture.Stop();
}

void TVox::DevicesChanged(int64_t nowMs) {
    FCaptureRetryTicks = 0;
    if (!FCaptureWanted || FCapture.Running()) return;
    // Quietly: the failure to start was reported when capture first failed or died.
    FLastBlockAt = nowMs;
    FCapture.Restart();
}

void TVox::WatchTick(int64_t nowMs) {
    // A restarted sound server often lists the same devices as before, so no change of the list
    // announces it: while capture is down, it is also tried again now and then.
    if (CaptureDown() && ++FCaptureRetryTicks >= kCaptureRetryTicks) DevicesChanged(nowMs);
}

void TVox::Block(int64_t nowMs, const TVoxState& state, const std::function<void(int)>& showLevel,
                 const TPress& press) {
    FLastBlockAt = nowMs;
    FStallReported = false;
    FCapture.Block([&](int level) {
        showLevel(level);
        Level(level, state, press);
    });
}

void TVox::Level(int level, const TVoxState& state, const TPress& press) {
    if (!state.on) return;
    if (level < state.sensitivity) {
        FWaitsForQuiet = false;
        return;
    }
    if (state.lineWanted || FReleaseTimer.Running() || FWaitsForQuiet) return;
    try {
        press();
    } catch (const std::exception&) {
        // One report per held voice, not one per block: wait for a quiet block first.
        FWaitsForQuiet = true;
        throw;
    }
    FReleaseTimer.Start(static_cast<unsigned>(state.delayMs));
}

void TVox::ReleaseTick(int64_t nowMs, const TVoxState& state, int& meterLevel,
                       const TPress& press) {
    // An input that stops sending (a source suspended, a sound server frozen) raises no error
    // and hands back no block: the level it left would hold the line for ever. Checked here, at
    // the ticks that run only while VOX holds a line, so the idle program gains no timer.
    const bool stalled = FCapture.Running() && nowMs - FLastBlockAt > kCaptureStallMs;
    if (stalled) meterLevel = 0;
    if (meterLevel < state.sensitivity && state.lineWanted) {
        FReleaseTimer.Stop();
        press();
        if (stalled && !FStallReported) {
            FStallReported = true;  // once, until blocks come again
            throw Exception(msg::kCaptureStalled);
        }
    }
}

void TVox::Switched(const TVoxState& state) {
    if (state.on && state.lineWanted && !FReleaseTimer.Running())
        FReleaseTimer.Start(static_cast<unsigned>(state.delayMs));
}

}  // namespace brelvia
