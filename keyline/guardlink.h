// The program's side of the release guard, whatever carries its lines: tells the guard each
// keying and each confirmed release, refuses a target the guard would not take, and starts a
// guard again when the one it had has died (noticed at the next keying, or by the window's
// watch while a target is keyed), telling the new one what is keyed now. A target the guard
// would refuse is keyed unguarded, and the window's next check says so, once for each. The channel
// itself (starting the guard process, sending a line, asking whether it still runs, dropping a dead
// guard) is each platform's: guardlink_posix.h, guardlink_win32.h. Safe to call from any thread.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "keyline/releaseguard.h"

namespace brelvia {

// Guards in a row that die before a check sees them run make a guard that dies young: it is
// started again at every kGuardBackoffChecks-th check only (3 s at the watch's 150 ms).
inline constexpr int kGuardDiesYoungLimit = 3;
inline constexpr int kGuardBackoffChecks = 20;

class TGuardLink : public IReleaseGuard {
public:
    void Keying(const TGuardTarget& target) final;
    void Released(const TGuardTarget& target) final;
    void Check() final;

protected:
    // The platform's channel, called with FMutex held. Start says itself on stderr why a guard
    // cannot start, once (FWarned).
    virtual bool Start() = 0;
    // Writes the whole line at once, with a duplicate of `handle` (an open port of this
    // process, -1 for none) handed to the guard beside it; false when the guard cannot be told.
    virtual bool Send(const std::string& line, intptr_t handle) = 0;
    // Whether the guard started last still runs, asked without waiting.
    virtual bool Running() = 0;
    // Lets go of a guard that can no longer be told, without a goodbye.
    virtual void Drop() = 0;

    mutable std::mutex FMutex;
    // A guard that cannot start, or a keying left unguarded, was said on stderr already.
    bool FWarned = false;

private:
    // A new guard in place of the one that has died, told every keying it has to take over.
    bool Restart();
    // Check's part for the guard: started again when it has died while something is keyed;
    // raises when none can be.
    void KeepGuard();
    // Raises the targets refused since the last report, if any.
    void SayRefused();

    // What the guard was told is keyed and not yet released, in the order of the keyings: a
    // new guard is told it again, in that order, each port handed again.
    std::vector<TGuardTarget> FKeyed;
    // The labels of the targets the guard would refuse, as first keyed; the first FSaidRefused
    // of them the operator has heard of.
    std::vector<std::string> FRefused;
    size_t FSaidRefused = 0;
    // The operator was told that a keyed target is unguarded; again only after a guard has run.
    bool FUnguardedSaid = false;
    // No check has seen the guard started last running yet; guards in a row that died so.
    bool FJustStarted = false;
    int FDiedYoung = 0;
    // Checks since a guard that dies young was last started again.
    int FBackoff = 0;
};

}  // namespace brelvia
