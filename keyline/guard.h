// The release guard's logic, free of any system call: it takes the program's lines as they
// come, about the kinds of target it was given, keeps the targets that are keyed, and when the
// program has gone (its end of the channel closed without a goodbye, or a goodbye with something
// still keyed) releases each of them as its kind does (guardkind_*.h). A release
// that fails is tried again every kGuardRetryMs for kGuardGiveUpMs, then given up; both are
// reported. The guard sends nothing else, ever: it never keys.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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

class TGuard {
public:
    // Every call is given the time now, in ms of a steady clock.
    // It takes lines about targets of `kinds` only, and releases them with `services`.
    TGuard(TGuardKinds kinds, TGuardServices services, IGuardLog& log)
        : FKinds(std::move(kinds)), FServices(services), FLog(log) {}

    // Bytes read from the program; each complete line is taken as it ends.
    void Feed(const char* data, size_t size, int64_t nowMs);
    // The program has gone (`why` says how: the channel's end, an orphaned guard, a signal):
    // whatever is still keyed is released from now on.
    void ProgramGone(const std::string& why, int64_t nowMs);
    // Tries the releases that are due.
    void Tick(int64_t nowMs);
    // How long the caller may wait for the program before the next Tick: -1 while the program
    // runs (nothing is due until it has gone), 0 once done.
    int WaitMs(int64_t nowMs) const;
    bool Done() const { return FDone; }
    // Done, with at least one target that could not be released.
    bool GaveUp() const { return FGaveUp; }
    // What the program has said is keyed and not yet released.
    std::vector<TGuardTarget> Held() const;

private:
    struct THeld {
        TGuardTarget target;
        int64_t nextTryMs = 0;
        bool failureSaid = false;
        std::string lastFailure;
    };
    void TakeLine(const std::string& line, int64_t nowMs);
    void StartEnding(int64_t nowMs);

    const TGuardKinds FKinds;
    const TGuardServices FServices;
    IGuardLog& FLog;
    std::vector<THeld> FHeld;
    std::string FLine;
    bool FOverlong = false;
    bool FEnding = false;
    bool FGoodbye = false;
    bool FDone = false;
    bool FGaveUp = false;
    int64_t FGiveUpAtMs = 0;
};

}  // namespace brelvia
