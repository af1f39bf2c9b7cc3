// One output's keying state: what its target is doing, or may be doing, whatever keyed or
// released it, and what follows from there. Every transition is written here once: a press that
// keys or releases, the target's answer (at once, or from the worker), a refusal, a lost link, a
// link back, a retry. The window only asks it what to show; the watch drives its retries, so
// nothing the operator leaves on screen (a report box) can hold a release back.
#pragma once

#include "keyline/keyer.h"

namespace brelvia {

enum class TOutputState {
    Released,     // nothing keyed, confirmed
    Keying,       // a keying is with the target, not yet answered
    Keyed,        // keyed, confirmed
    Releasing,    // a release is with the target, not yet answered
    Unconfirmed,  // a release was refused or not answered: the target may still transmit
    Lost,         // the target went away while keyed; what is left of it is being released
};

const char* StateName(TOutputState state);

class TOutput {
public:
    // How the press wants the line after the work under way, and what the window is to do about
    // the presses made while the target had not answered.
    enum class TFollow { Nothing, Key, Release };

    TOutputState State() const { return FState; }
    // The window shows "On AIR": the target is keyed, or may still be (a release under way, not
    // confirmed, or after a lost link). A keying shows only once the target has confirmed it.
    bool ShowsKeyed() const;
    // The target has not answered yet: a press now only turns what the line is to be.
    bool Busy() const { return FKeyer != nullptr && FKeyer->Pending(); }
    // What the line is to be: while busy, what the presses since asked for; else what it shows.
    bool Wanted() const { return Busy() ? FWant : ShowsKeyed(); }

    // A press while busy: the line is to be the other way once the target has answered.
    void TurnWish() { FWant = !FWant; }
    // Keys `request`'s target with `keyer`. Raises the keyer's failure; the state then says what
    // the failure left (released, or unconfirmed when the target may have keyed).
    void Key(IKeyer& keyer, const TKeyRequest& request);
    // Releases what is keyed, or tries again a release that was not confirmed. Raises the
    // keyer's failure, unless it follows one reported already (a lost link, a retry).
    void Release();
    // The work on the worker has ended: takes the target's answer. Raises its failure, unless it
    // follows one reported already and no close waits for it. `follow` says what the presses
    // made meanwhile ask for; never a keying after a failure or a lost link, nor anything while
    // the release is unconfirmed.
    void Answered(TFollow& follow, bool closing);
    // A close: whatever the presses asked for, the line is to be released.
    void WantReleased() { FWant = false; }
    // The watch, every 150 ms while the output shows keyed: tries an unconfirmed release again,
    // quietly, and checks that a keyed target is still there. A target gone is released (it
    // ends closed, or unconfirmed when it may still transmit) and raises once: the one report.
    void Watch();
    // Releases at the session's end; raises nothing.
    void ReleaseQuietly() noexcept;

    // The keyer of the last keying: the one that releases.
    IKeyer* Keyer() const { return FKeyer; }

private:
    // What the keyer's last finished operation left.
    TOutputState Settled() const;
    void ReleaseWith(bool quiet);

    IKeyer* FKeyer = nullptr;
    TOutputState FState = TOutputState::Released;
    bool FWant = false;
    // The answer due follows a failure that was reported already: its own is not.
    bool FQuiet = false;
};

}  // namespace brelvia
