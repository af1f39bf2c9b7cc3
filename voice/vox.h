// The VOX rules and the capture they listen to: a loud block keys the line, the release timer
// drops it at the first quiet tick, an input that stops sending counts as silence, and capture
// that is down is tried again. It knows the window only through the plain values handed to each
// call and the press of the toggle it asks for, so the same rules serve every front-end.
#pragma once

#include <cstdint>
#include <functional>

#include "core/timer.h"
#include "voice/capture.h"
#include "voice/wavein.h"

namespace brelvia {

// What the window holds at the moment of a call.
struct TVoxState {
    bool on = false;          // VOX is ticked
    int sensitivity = 0;      // the level (0..100) that keys
    int delayMs = 0;          // the release timer's period
    bool lineWanted = false;  // the line is keyed, or is to be
};

class TVox {
public:
    // Presses the window's toggle; what it raises is passed on.
    using TPress = std::function<void()>;

    TVox(IWaveIn& wave, ITimer& releaseTimer);

    // Capture is to run from now on: starts it, raising at the failing step as TCapture::Start.
    void StartCapture(int64_t nowMs);
    // Capture is no longer to run: stops it, and it is not tried again.
    void StopCapture();
    // The system's list of input devices changed: capture that is to run and is down starts
    // again, quietly (its failure was reported when it first failed or died).
    void DevicesChanged(int64_t nowMs);
    // A tick of the watch (every 150 ms): while capture is down it is tried again every 3 s.
    void WatchTick(int64_t nowMs);
    // Capture is to run but is down, so the watch has something to do.
    bool CaptureDown() const { return FCaptureWanted && !FCapture.Running(); }

    // A capture buffer came back: its level goes to `showLevel`, then keys the line through
    // `press` when it reaches the sensitivity and VOX may key.
    void Block(int64_t nowMs, const TVoxState& state, const std::function<void(int)>& showLevel,
               const TPress& press);
    // The release timer ticked: releases through `press` when the level shown (`meterLevel`)
    // is below the sensitivity. An input that has stalled counts as silence: `meterLevel` drops
    // to 0, and the release raises the stall once, until blocks come again.
    void ReleaseTick(int64_t nowMs, const TVoxState& state, int& meterLevel, const TPress& press);
    // VOX was switched: a line keyed by the button or the hot key would otherwise stay keyed
    // with the button disabled, so VOX releases it at its first quiet tick.
    void Switched(const TVoxState& state);
    // A keying VOX asked for failed, or the transmit time-out released a line while VOX was on:
    // VOX keys again only after a quiet block.
    void WaitForQuiet() { FWaitsForQuiet = true; }
    // The line was released, or its release was tried and not confirmed: the release timer has
    // nothing left to do.
    void StopReleaseTimer() { FReleaseTimer.Stop(); }

private:
    void Level(int level, const TVoxState& state, const TPress& press);

    ITimer& FReleaseTimer;
    TCapture FCapture;
    // The start sequence reached capture and no close has stopped it: it is to run.
    bool FCaptureWanted = false;
    // Watch ticks since capture was last tried; while it is down it is tried every 3 s.
    static constexpr int kCaptureRetryTicks = 20;
    int FCaptureRetryTicks = 0;
    // Set by WaitForQuiet until a quiet block comes.
    bool FWaitsForQuiet = false;
    // When the input last handed back a block (ms), and whether the stall since then was
    // reported. Blocks come every 128 ms; after two periods without one, the input has stopped
    // without an error and its last level counts as silence.
    static constexpr int64_t kCaptureStallMs = 256;
    int64_t FLastBlockAt = 0;
    bool FStallReported = false;
};

}  // namespace brelvia
