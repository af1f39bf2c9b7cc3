// The station: the outputs one press keys, in order, each with its own keying state. Keying runs
// from the first output to the last (the window's own target), waiting each output's lead after
// it is keyed before the next one keys; releasing runs back from the last, waiting each output's
// tail after the one after it is released. So an amplifier or a coax relay never switches while
// the radio may be sending.
//
// What is keyed is always a run from the first output: no output keys while one after it is
// keyed, and a release never skips back past an output that may still transmit (a release not
// confirmed holds the ones before it keyed until the watch gets it confirmed).
//
// A press while the sequence runs turns where it goes (one toggle per press); a failure on the
// way releases what is keyed and is raised once. The waits run on a timer of the window: nothing
// here sleeps, and the front-end hands each tick to Answered, as it does each worker job's end.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <vector>

#include "core/clock.h"
#include "core/timer.h"
#include "keyline/keyer.h"
#include "keyline/output.h"

namespace brelvia {

struct TStationOutput {
    IKeyer* keyer = nullptr;  // its own: no two outputs share one
    TKeyRequest request;
    int leadMs = 0;  // after it is keyed, before the next one keys
    int tailMs = 0;  // after the next one is released, before it is released
};

class TStation {
public:
    // `timer` ticks once each wait is over (a precise, single-shot use of it); `sleep` waits
    // the tails of a session's end, when there is no window left to keep answering.
    TStation(ITimer& timer, IClock*& clock, std::function<void(int ms)> sleep = {});

    // What the station is doing, as one output's states tell it: unconfirmed or lost when any
    // output is; keyed once every output is; keying or releasing on the way, by where the
    // sequence goes; released once no output may be keyed.
    TOutputState State() const;
    // "On AIR": some output is keyed, or may be.
    bool ShowsKeyed() const;
    // The sequence is under way (an output has not answered, or a wait runs): a press now only
    // turns where it goes.
    bool Busy() const;
    // What the line is to be: while busy, where the sequence goes (a push-to-talk tail under
    // way counts as released); else what it shows.
    bool Wanted() const { return Busy() ? FWant && !FTailDue : ShowsKeyed(); }

    // A press while busy: the sequence turns (a push-to-talk tail under way is cancelled, and
    // the station stays keyed). Raises what the step it takes now raises.
    void TurnWish();
    // Keys `outputs` in order, the window's target last. Raises the first failure; what was
    // keyed is then released in reverse.
    void Key(std::vector<TStationOutput> outputs);
    // Releases everything in reverse, after `tailMs` (a push-to-talk tail: a press meanwhile
    // cancels it). Tries again a release that was not confirmed; raises its failure.
    void Release(int tailMs = 0);
    // A job on the worker has ended, or the timer ticked: takes the answers and goes on with
    // the sequence. Raises a failure, unless it follows one reported already and no close waits
    // (`closing`). `follow` is always Nothing: the station follows the presses itself.
    void Answered(TOutput::TFollow& follow, bool closing);
    // A close: the station is to end released.
    void WantReleased();
    // The watch (every 150 ms while keyed): each output checks its target and retries an
    // unconfirmed release quietly; a target gone releases the whole station and raises once.
    void Watch();
    // Releases everything at the session's end, in reverse, waiting the tails; raises nothing.
    void ReleaseQuietly() noexcept;
    // Whether any output waits on the worker (the window then waits for KeyerDone).
    bool OutputBusy() const;
    // The outputs of the last keying and their states, first to last.
    size_t Count() const { return FOutputs.size(); }
    TOutputState StateOf(size_t i) const { return FStates[i].State(); }

private:
    // Runs `step` on each output, first to last; a failure wants the station released. Then
    // takes the steps that are due, and raises the first failure.
    void EachOutput(const std::function<void(TOutput&)>& step);
    // Takes the next steps that are due; records the first failure in `failure`.
    void Advance(bool retryUnconfirmed, std::exception_ptr& failure);
    // Another step taken at once; false when the sequence waits (a wait, a job, a stuck release).
    bool KeyStep(std::exception_ptr& failure);
    bool ReleaseStep(bool retryUnconfirmed, std::exception_ptr& failure);
    bool Up(size_t i) const { return FStates[i].State() != TOutputState::Released; }
    // The timer for a wait until `due` (µs); true when it is over already.
    bool WaitUntil(int64_t due);
    // Stamps output i's keying or release when its state has changed from `before`.
    void Note(size_t i, TOutputState before);
    void Rethrow(const std::exception_ptr& failure);

    ITimer& FTimer;
    IClock*& FClock;
    std::function<void(int)> FSleep;
    std::vector<TStationOutput> FOutputs;
    std::vector<TOutput> FStates;
    // When each output was last keyed and released (µs of the clock).
    std::vector<int64_t> FKeyedAt, FReleasedAt;
    bool FWant = false;
    // A push-to-talk tail under way: the release is due at FTailAt (µs).
    bool FTailDue = false;
    int64_t FTailAt = 0;
};

}  // namespace brelvia
