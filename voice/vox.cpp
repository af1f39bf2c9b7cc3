#include "voice/vox.h"

#include <exception>
#include <utility>

#include "core/exception.h"
#include "core/language.h"
#include "core/messages.h"

namespace brelvia {

std::string HeardText(const TWaveInDevices& devices, const std::string& chosen, bool running) {
    const TWaveInDevice* heard = devices.Find(chosen.empty() ? devices.defaultName : chosen);
    const std::string name = heard ? heard->description : chosen;
    if (!running && !chosen.empty() && !heard) return Fill(msg::kHearsNothingAbsent, {name});
    if (!running) return msg::kHearsNothing;
    if (!chosen.empty()) return Fill(msg::kHearsInput, {name});
    return name.empty() ? msg::kHearsDefault : Fill(msg::kHearsDefaultNamed, {name});
}

TVox::TVox(IWaveIn& wave, ITimer& releaseTimer)
    : FWave(wave), FReleaseTimer(releaseTimer), FCapture(wave) {}

void TVox::ShowHeard() {
    if (FHeardView) *FHeardView = HeardText(FDevices, FChosen, FCapture.Running());
}

void TVox::List() {
    if (!FWave.ListDevices(FDevices)) FDevices = {};
    FHeard = FChosen.empty() ? FDevices.defaultName : FChosen;
}

const TWaveInDevices& TVox::ListInputs() {
    // What is heard stays as it was opened; only the names shown are new.
    const std::string heard = FHeard;
    List();
    FHeard = heard;
    ShowHeard();
    return FDevices;
}

void TVox::ChooseInput(int64_t nowMs, const std::string& name) {
    FChosen = name;
    if (FCaptureWanted && !FStartWaits) Reopen(nowMs);
}

bool TVox::Reopen(int64_t nowMs) {
    FLastBlockAt = nowMs;
    FSent = false;
    List();
    // The default input by no name: where the system has a default of its own (the wave
    // mapper), it is the one that follows it.
    const bool started = FCapture.Restart(FChosen);
    ShowHeard();
    return started;
}

void TVox::StartCapture(int64_t nowMs) {
    FCaptureWanted = true;
    FLastBlockAt = nowMs;
    FSent = false;
    // A sound server still being reached must not hold the window: the start is made, and
    // reports, once the system has answered.
    FStartWaits = !FWave.Settled();
    if (FStartWaits) {
        ShowHeard();
        return;
    }
    List();
    try {
        FCapture.Start(FChosen);
    } catch (const std::exception&) {
        ShowHeard();
        throw;
    }
    ShowHeard();
}

void TVox::FinishStart(int64_t nowMs) {
    if (FWave.Settled()) StartCapture(nowMs);
}

void TVox::StopCapture() {
    FCaptureWanted = false;
    FStartWaits = false;
    FCapture.Stop();
    ShowHeard();
}

void TVox::DevicesChanged(int64_t nowMs) {
    FCaptureRetryTicks = 0;
    if (!FCaptureWanted) return;
    if (FStartWaits) {
        FinishStart(nowMs);
        return;
    }
    // A stream that stopped sending for good may be the device that just went or came: a new
    // one hears whatever is there now.
    if (!FCapture.Running() || StalledForGood(nowMs)) {
        // Quietly: the failure to start was reported when capture first failed or died.
        Reopen(nowMs);
        return;
    }
    if (!FChosen.empty()) return;
    // The default input changed: the old one must never be heard again, whether or not the
    // system moves the stream by itself.
    const std::string heard = FHeard;
    List();
    if (FHeard != heard) {
        Reopen(nowMs);
    } else {
        ShowHeard();
    }
}

void TVox::InputGone(int64_t nowMs) {
    // The default input went away: the new default is heard from now on.
    if (FChosen.empty()) {
        if (!Reopen(nowMs)) throw Exception(msg::kBufferError);
        return;
    }
    // Never another input in place of the chosen one: capture waits for it to come back.
    List();
    ShowHeard();
    throw Exception(msg::kChosenInputAbsent + FChosen);
}

void TVox::WatchTick(int64_t nowMs) {
    if (DueForReopen(nowMs)) {
        // The stream still counts as running, so nothing else would ever open a new one.
        const bool sent = FSent;
        DevicesChanged(nowMs);
        // A line VOX holds is released at its next tick: the new stream is not heard yet.
        if (sent && !std::exchange(FStallReported, true)) throw Exception(msg::kCaptureStalled);
        return;
    }
    // A restarted sound server often lists the same devices as before, so no change of the list
    // announces it: while capture is down, it is also tried again now and then.
    if (FStartWaits) {
        FinishStart(nowMs);
        return;
    }
    if (CaptureDown() && ++FCaptureRetryTicks >= kCaptureRetryTicks) DevicesChanged(nowMs);
}

void TVox::Block(int64_t nowMs, const TVoxState& state, const std::function<void(int)>& showLevel,
                 const TPress& press) {
    FLastBlockAt = nowMs;
    FStallReported = false;
    WakeFor(state);
    const bool running = FCapture.Running();
    FCapture.Block(
        [&](int level) {
            showLevel(level);
            Level(level, state, press);
        },
        [&](int level) { Key(level, state, press); });
    // Not by a notification a stop posted before the stream opened last.
    if (FCapture.Heard()) FSent = true;
    if (running == FCapture.Running()) return;
    ShowHeard();
    if (FCapture.Gone()) InputGone(nowMs);
}

void TVox::WakeFor(const TVoxState& state) {
    // A part below the sensitivity changes nothing but its block's level, which the block's
    // end brings: only a part that may key wakes the window.
    FCapture.SetWakeLevel(state.on ? state.sensitivity : 0);
}

void TVox::Level(int level, const TVoxState& state, const TPress& press) {
    if (state.on && level < state.sensitivity) FWaitsForQuiet = false;
    Key(level, state, press);
}

void TVox::Key(int level, const TVoxState& state, const TPress& press) {
    if (!state.on || level < state.sensitivity) return;
    // The state was taken before the buffers were handled: a part that keyed before this one
    // has started the release timer.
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
    const bool stalled = Stalled(nowMs);
    // Capture started again (another input, a default switch) and nothing came yet: the level
    // shown is the old input's, which must not hold the line, and a new stream may take a
    // while to send its first block.
    const bool unheard = FCapture.Running() && !FCapture.Heard();
    if (stalled || unheard) meterLevel = 0;
    if (meterLevel < state.sensitivity && state.lineWanted) {
        FReleaseTimer.Stop();
        press();
        if (stalled && !unheard && !FStallReported) {
            FStallReported = true;  // once, until blocks come again
            throw Exception(msg::kCaptureStalled);
        }
    }
}

void TVox::Switched(const TVoxState& state) {
    FListening = state.on;
    if (state.on && state.lineWanted && !FReleaseTimer.Running())
        FReleaseTimer.Start(static_cast<unsigned>(state.delayMs));
    WakeFor(state);
    if (FCapture.Parts() == state.on) return;
    FCapture.SetParts(state.on);
    // Capture that runs takes the new buffers now; one that is down, at its next start.
    if (FCapture.Running()) {
        FSent = false;
        FCapture.Restart(FChosen);
    }
    ShowHeard();
}

}  // namespace brelvia
