// The VOX rules and the capture they listen to: a loud block keys the line, the release timer
// drops it at the first quiet tick, an input that stops sending counts as silence, and capture
// that is down is tried again. It knows the window only through the plain values handed to each
// call and the press of the toggle it asks for, so the same rules serve every front-end.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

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

// What the level bar says it hears: the default input (and which it is), the input chosen, or
// nothing (and why, when the chosen input is not there).
std::string HeardText(const TWaveInDevices& devices, const std::string& chosen, bool running);

class TVox {
public:
    // Presses the window's toggle; what it raises is passed on.
    using TPress = std::function<void()>;

    TVox(IWaveIn& wave, ITimer& releaseTimer);

    // Where the text telling which input is heard goes (the level bar's description); it is
    // kept current from now on.
    void ShowHeardIn(std::string& text) {
        FHeardView = &text;
        ShowHeard();
    }
    // The input to hear: an input's name, empty for the default input. Capture that runs, or is
    // to run, starts again on it at once, quietly.
    void ChooseInput(int64_t nowMs, const std::string& name);
    // Lists the inputs afresh (the menu to choose from is about to show).
    const TWaveInDevices& ListInputs();

    // Capture is to run from now on: starts it on the input chosen, raising at the failing step
    // as TCapture::Start. While the system has not answered which inputs there are, the start
    // waits for that answer (DevicesChanged, or a watch tick that finds it) and raises there.
    void StartCapture(int64_t nowMs);
    // Capture is no longer to run: stops it, and it is not tried again.
    void StopCapture();
    // The system's list of input devices, or its default input, changed: capture that is to run
    // and is down, or stalled for good, starts again, quietly (its failure was reported when it
    // first failed or died); capture of the default input moves to the new default.
    void DevicesChanged(int64_t nowMs);
    // A tick of the watch (every 150 ms): while capture is down it is tried again every 3 s.
    // An input that may stall for good and has stalled counts as down: a stream that sent is
    // opened anew at the first tick that finds the stall, which raises "Микрофон перестал
    // передавать звук" once (until blocks come again); one opened anew that sends nothing yet is
    // opened again 3 s after, quietly.
    void WatchTick(int64_t nowMs);
    // Capture is to run but is down.
    bool CaptureDown() const { return FCaptureWanted && !FCapture.Running(); }
    // The watch has something to do: capture is down, or VOX listens to an input that may
    // stall for good, which nothing but the watch would notice while no line is held.
    bool WatchNeeded() const {
        return CaptureDown() || (FCaptureWanted && FListening && FWave.StallsForGood());
    }

    // Capture buffers came back. Each part of a block that reaches the sensitivity keys the
    // line through `press` at once when VOX may key; each whole block's level goes to
    // `showLevel`, then decides as a part does, and a quiet block lets VOX key again after
    // WaitForQuiet. So a block keys the line when its loudest part would, only as soon as that
    // part is in. The input the operator chose going away raises "Выбранный микрофон не
    // подключён" once; the default input going away moves capture to the new default.
    void Block(int64_t nowMs, const TVoxState& state, const std::function<void(int)>& showLevel,
               const TPress& press);
    // The release timer ticked: releases through `press` when the level shown (`meterLevel`)
    // is below the sensitivity. An input that has stalled counts as silence: `meterLevel` drops
    // to 0, and the release raises the stall once, until blocks come again.
    void ReleaseTick(int64_t nowMs, const TVoxState& state, int& meterLevel, const TPress& press);
    // VOX was switched: a line keyed by the button or the hot key would otherwise stay keyed
    // with the button disabled, so VOX releases it at its first quiet tick. Capture takes
    // blocks in parts while VOX is on, whole while it is off (the fewest wake-ups).
    void Switched(const TVoxState& state);
    // A keying VOX asked for failed, or the transmit time-out released a line while VOX was on:
    // VOX keys again only after a quiet block.
    void WaitForQuiet() { FWaitsForQuiet = true; }
    // The line was released, or its release was tried and not confirmed: the release timer has
    // nothing left to do.
    void StopReleaseTimer() { FReleaseTimer.Stop(); }

private:
    // Which parts wake the window, for the sensitivity at this moment.
    void WakeFor(const TVoxState& state);
    void Level(int level, const TVoxState& state, const TPress& press);
    void Key(int level, const TVoxState& state, const TPress& press);
    // Lists the inputs and notes which one the chosen one is now.
    void List();
    // The start that waited for the system's answer, once it has come.
    void FinishStart(int64_t nowMs);
    // Starts capture again on the chosen input, quietly; false when it could not start.
    bool Reopen(int64_t nowMs);
    void InputGone(int64_t nowMs);
    void ShowHeard();
    // Capture runs but no block has come for two block periods.
    bool Stalled(int64_t nowMs) const {
        return FCapture.Running() && nowMs - FLastBlockAt > kCaptureStallMs;
    }
    // ... on an input that may stay so (StallsForGood): only a new stream hears again.
    bool StalledForGood(int64_t nowMs) const { return FWave.StallsForGood() && Stalled(nowMs); }
    // Capture stalled for good, and due to be opened anew by the watch.
    bool DueForReopen(int64_t nowMs) const {
        return StalledForGood(nowMs) && (FSent || nowMs - FLastBlockAt >= kStalledRetryMs);
    }

    IWaveIn& FWave;
    ITimer& FReleaseTimer;
    TCapture FCapture;
    // The operator's choice (empty: the default input), the inputs as last listed, and the name
    // of the input capture was opened on (the default one's at that moment).
    std::string FChosen;
    TWaveInDevices FDevices;
    std::string FHeard;
    std::string* FHeardView = nullptr;
    // The start sequence reached capture and no close has stopped it: it is to run.
    bool FCaptureWanted = false;
    // The start waits for the system to answer which inputs there are.
    bool FStartWaits = false;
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
    // The stream opened last has handed back a block. One that has not may take a while to
    // begin (a new stream, a device not yet back): the watch gives it 3 s.
    bool FSent = false;
    static constexpr int64_t kStalledRetryMs = 3000;
    // VOX is ticked (as last switched).
    bool FListening = false;
};

}  // namespace brelvia
