// The release guard's logic, free of any system call: it takes the program's lines as they
// come, about the kinds of target it was given, keeps the targets that are keyed in the order
// of their keyings, and when the program has gone (its end of the channel closed without a
// goodbye, or a goodbye with something still keyed) releases each of them as its kind does
// (guardkind_*.h), the last keyed first, and each one before it once its tail has passed since
// the release of the one after it. A release that fails does not hold up the ones before it:
// it is tried again every kGuardRetryMs for kGuardGiveUpMs from its first try, then given up;
// both are reported. The guard sends nothing else, ever: it never keys.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/clock.h"
#include "keyline/guardkind.h"
#include "keyline/releaseguard.h"

namespace brelvia {

inline constexpr int kGuardRetryMs = 500;
inline constexpr int kGuardGiveUpMs = 20000;
// More targets than the program can key at once; a line beyond them is refused.
inline constexpr size_t kGuardMaxTargets = 8;

enum class TGuardSeverity { Notice, Error };

// Where the guard's reports go: stderr and the system log.
class IGuardLog {
public:
    virtual ~IGuardLog() = default;
    virtual void Say(TGuardSeverity severity, const std::string& text) = 0;
};

// How a serial keying's open port reaches the guard: passed beside the bytes of its line (a
// descriptor over a Unix socket), or named by a line "HANDLE <n>" just before it (a Windows
// handle the program duplicated into the guard's process). Elsewhere such a line is no message.
enum class TGuardHandles { Passed, Named };

class TGuard {
public:
    // It takes lines about targets of `kinds` only, releases them with `services`, and reads
    // the time (ms of a steady clock) from `clock`; the caller waits as WaitMs says.
    TGuard(TGuardKinds kinds, TGuardServices services, IGuardLog& log, IClock& clock,
           TGuardHandles handles = TGuardHandles::Passed)
        : FKinds(std::move(kinds)),
          FServices(services),
          FLog(log),
          FClock(clock),
          FHandles(handles) {}

    // Bytes read from the program; each complete line is taken as it ends. A `handed` handle
    // (received with these bytes) belongs to the line that holds the last of them; one that
    // no keying takes is closed.
    void Feed(const char* data, size_t size, intptr_t handed = -1);
    // The program has gone (`why` says how: the channel's end, an orphaned guard, a signal):
    // whatever is still keyed is released from now on.
    void ProgramGone(const std::string& why);
    // Tries the releases that are due.
    void Tick();
    // How long the caller may wait for the program before the next Tick: -1 while the program
    // runs (nothing is due until it has gone), 0 once done.
    int WaitMs() const;
    bool Done() const { return FDone; }
    // Done, with at least one target that could not be released.
    bool GaveUp() const { return FGaveUp; }
    // What the program has said is keyed and not yet released, in the order of the keyings.
    std::vector<TGuardTarget> Held() const;

private:
    enum class TState { Keyed, Failing, Ended };
    struct THeld {
        TGuardTarget target;
        TState state = TState::Keyed;
        int64_t nextTryMs = 0;
        int64_t giveUpAtMs = 0;
        std::string lastFailure;
    };
    void TakeLine(const std::string& line, intptr_t handle);
    void TakeKeying(const TGuardTarget& target, intptr_t handle);
    void TakeRelease(const TGuardTarget& target);
    bool TakeNamedHandle(const std::string& line);
    void LetGo(intptr_t handle);
    void StartEnding();
    // Tries one release: the target ends released, gone or abandoned, or is failing.
    void Try(THeld& held);
    void GiveUpOverdue();

    const TGuardKinds FKinds;
    const TGuardServices FServices;
    IGuardLog& FLog;
    IClock& FClock;
    const TGuardHandles FHandles;
    std::vector<THeld> FHeld;
    std::string FLine;
    intptr_t FLineHandle = -1;   // passed with the part of the line read so far
    intptr_t FNamedHandle = -1;  // named by the line before
    bool FOverlong = false;
    bool FEnding = false;
    bool FGoodbye = false;
    bool FDone = false;
    bool FGaveUp = false;
    // Once ending: how many targets, from the first keyed, have not been tried yet (the last
    // of them is next), and when it is due.
    size_t FUntried = 0;
    int64_t FNextDueMs = 0;
};

}  // namespace brelvia
