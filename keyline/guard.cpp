/*
 * Assembles the program's bytes into lines, keeps the targets they key in FHeld, and releases what
 * is left once the program has ended. Feed pairs each line with its handle, and TakeLine passes it
 * to TakeKeying, TakeRelease or StartEnding. Ending is one-way: later lines are ignored, while
 * Tick walks FHeld backwards through FUntried and retries failures. The caller alternates WaitMs
 * and Tick until Done.
 */
#include "keyline/guard.h"

#include <algorithm>
#include <climits>

namespace brelvia {

namespace {

// "HANDLE <n>": a handle the program duplicated into this process, for the line after it.
bool ParseNamedHandle(const std::string& line, intptr_t& handle) {
    constexpr std::string_view kVerb = "HANDLE ";
    if (!line.starts_with(kVerb)) return false;
    const std::string_view n = std::string_view(line).substr(kVerb.size());
    // Ten digits at most keep the sum below far from overflowing int64_t, so the INT_MAX check can
    // come after the loop. Refusing a leading zero also refuses 0 itself.
    if (n.empty() || n.size() > 10 || n[0] == '0') return false;
    int64_t v = 0;
    for (char c : n) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v > INT_MAX) return false;
    handle = static_cast<intptr_t>(v);
    return true;
}

}  // namespace

void TGuard::Feed(const char* data, size_t size, intptr_t handed) {
    for (size_t i = 0; i < size; ++i) {
        if (data[i] != '\n') {
            // An overlong line is dropped as a whole: its extra bytes are skipped up to the
            // newline, so that its tail is not taken for a new line.
            if (FLine.size() < kGuardMaxLine)
                FLine += data[i];
            else
                FOverlong = true;
            continue;
        }
        intptr_t handle = std::exchange(FLineHandle, -1);
        // Only a newline that is the last byte of the read gives this line the handle. For "A\nB"
        // the handle belongs to B, and is kept in FLineHandle after the loop until B's newline
        // arrives.
        if (i + 1 == size && handed >= 0) {
            LetGo(handle);
            handle = std::exchange(handed, -1);
        }
        if (FOverlong) {
            FLog.Say(TGuardSeverity::Error, "ignored an overlong line from the program");
            LetGo(handle);
        } else {
            TakeLine(FLine, handle);
        }
        FLine.clear();
        FOverlong = false;
    }
    // The line goes on in the bytes still to come.
    if (handed >= 0) LetGo(std::exchange(FLineHandle, handed));
}

void TGuard::LetGo(intptr_t handle) {
    if (handle >= 0) FServices.comm.CloseHandle(handle);
}

bool TGuard::TakeNamedHandle(const std::string& line) {
    intptr_t named = -1;
    if (FHandles != TGuardHandles::Named || !ParseNamedHandle(line, named)) return false;
    // A second HANDLE line in a row replaces the first, whose handle is closed here.
    LetGo(std::exchange(FNamedHandle, named));
    return true;
}

void TGuard::TakeLine(const std::string& line, intptr_t handle) {
    // After a goodbye, or once the program has gone, nothing it says counts any more.
    if (FEnding) return LetGo(handle);
    if (TakeNamedHandle(line)) return LetGo(handle);
    // A named handle serves the very next line only: it is taken out of FNamedHandle before
    // parsing, so a line that turns out to be no message closes it too. It displaces any handle
    // passed beside the line.
    if (FNamedHandle >= 0) LetGo(std::exchange(handle, std::exchange(FNamedHandle, -1)));
    TGuardMessage m;
    if (!ParseGuardLine(FKinds, line, m)) {
        FLog.Say(TGuardSeverity::Error,
                 "ignored a line that is no message: " + QuotedForReport(line));
        return LetGo(handle);
    }
    switch (m.verb) {
        case TGuardVerb::Keying:
            return TakeKeying(m.target, handle);
        case TGuardVerb::Released:
            TakeRelease(m.target);
            return LetGo(handle);
        case TGuardVerb::Bye:
            LetGo(handle);
            // Set before StartEnding, which already tries the first release and words its report
            // by this flag.
            FGoodbye = true;
            return StartEnding();
    }
}

// Owns `handle` from the call on: each way out either keeps it in FHeld or closes it, unless there
// is none.
void TGuard::TakeKeying(const TGuardTarget& target, intptr_t handle) {
    const bool handed = target.kind->Handed();
    // A handle beside a line of a kind that takes none is nobody's.
    if (!handed) LetGo(std::exchange(handle, -1));
    // Told twice (a keying again, the same keying to a new guard): the first keeps its place
    // in the order, and its port.
    if (std::any_of(FHeld.begin(), FHeld.end(), [&](const THeld& h) { return h.target == target; }))
        return LetGo(handle);
    if (handed && handle < 0) {
        FLog.Say(TGuardSeverity::Error,
                 "no port came with the keying of " + target.Label() + ": it is not guarded");
        return;
    }
    if (FHeld.size() >= kGuardMaxTargets) {
        FLog.Say(TGuardSeverity::Error,
                 "too many keyed targets: " + target.Label() + " is not guarded");
        return LetGo(handle);
    }
    THeld held;
    held.target = target;
    held.target.handle = handle;
    std::string why;
    if (!target.kind->Hold(held.target, FServices, why)) {
        FLog.Say(TGuardSeverity::Error, "ignored the keying of " + target.Label() + ": " + why);
        return LetGo(handle);
    }
    FHeld.push_back(held);
}

void TGuard::TakeRelease(const TGuardTarget& target) {
    const auto it = std::find_if(FHeld.begin(), FHeld.end(),
                                 [&](const THeld& h) { return h.target == target; });
    if (it == FHeld.end()) return;
    // The kind lets go before the erase, which destroys the target it works on.
    it->target.kind->LetGo(it->target, FServices);
    FHeld.erase(it);
}

void TGuard::ProgramGone(const std::string& why) {
    if (FEnding) return;
    if (!FHeld.empty())
        FLog.Say(TGuardSeverity::Notice, "the program has gone (" + why + ") while " +
                                             std::to_string(FHeld.size()) +
                                             " target(s) were keyed: releasing");
    StartEnding();
}

// FEnding comes first, since Tick does nothing without it. The last keyed target is due now, so it
// is tried within this call; with nothing held, Tick sets FDone at once.
void TGuard::StartEnding() {
    FEnding = true;
    LetGo(std::exchange(FNamedHandle, -1));
    LetGo(std::exchange(FLineHandle, -1));
    FUntried = FHeld.size();
    FNextDueMs = FClock.NowMs();
    Tick();
}

void TGuard::Try(THeld& h) {
    std::string why;
    const TGuardOutcome outcome = h.target.kind->Release(h.target, FServices, why);
    const int64_t now = FClock.NowMs();
    const std::string label = h.target.Label();
    if (outcome == TGuardOutcome::Failed) {
        // Only the first failure is logged and sets the deadline, so retries don't extend it. A
        // first failure at 1000 ms is retried from 1500 and given up from 21000.
        if (h.state != TState::Failing) {
            FLog.Say(TGuardSeverity::Error, "cannot release " + label + ": " + why +
                                                "; trying again for " +
                                                std::to_string(kGuardGiveUpMs / 1000) + " s");
            h.giveUpAtMs = now + kGuardGiveUpMs;
        }
        h.state = TState::Failing;
        h.lastFailure = why;
        h.nextTryMs = now + kGuardRetryMs;
        return;
    }
    // An ended target stays in FHeld, marked, because FUntried counts positions there and an erase
    // would shift them.
    h.state = TState::Ended;
    const std::string when = FGoodbye ? " (still keyed at the program's goodbye)" : "";
    switch (outcome) {
        case TGuardOutcome::Released:
            return FLog.Say(TGuardSeverity::Notice, "released " + label + when);
        case TGuardOutcome::Gone:
            return FLog.Say(TGuardSeverity::Notice,
                            label + " has gone, and its keying with it" + when);
        default:
            FGaveUp = true;
            return FLog.Say(TGuardSeverity::Error, "cannot release " + label + ": " + why);
    }
}

void TGuard::Tick() {
    if (!FEnding || FDone) return;
    // The failed ones first, each at its own time; then the order goes on, each target once
    // its tail has passed since the one after it was tried.
    for (THeld& h : FHeld)
        if (h.state == TState::Failing && FClock.NowMs() >= h.nextTryMs) Try(h);
    // Runs after the retries, so an overdue target whose retry is also due gets one more attempt
    // before it is given up.
    GiveUpOverdue();
    while (FUntried > 0 && FClock.NowMs() >= FNextDueMs) {
        Try(FHeld[--FUntried]);
        // The wait is the tail of the target that comes next, counted from after this try. With A
        // then B keyed and a tail of 30 ms on A, B tried at 1000 makes A due at 1030. A zero tail
        // lets the loop go straight on, and a failed try holds nothing up.
        if (FUntried > 0) FNextDueMs = FClock.NowMs() + FHeld[FUntried - 1].target.tailMs;
    }
    FDone = FUntried == 0 && std::none_of(FHeld.begin(), FHeld.end(), [](const THeld& h) {
                return h.state == TState::Failing;
            });
}

void TGuard::GiveUpOverdue() {
    for (THeld& h : FHeld) {
        if (h.state != TState::Failing || FClock.NowMs() < h.giveUpAtMs) continue;
        FLog.Say(TGuardSeverity::Error, "gave up releasing " + h.target.Label() + " (" +
                                            h.lastFailure + "): it may still be keyed");
        h.state = TState::Ended;
        FGaveUp = true;
    }
}

int TGuard::WaitMs() const {
    if (FDone) return 0;
    if (!FEnding) return -1;
    const int64_t now = FClock.NowMs();
    int64_t next = FUntried > 0 ? FNextDueMs : INT64_MAX;
    for (const THeld& h : FHeld)
        if (h.state == TState::Failing) next = std::min({next, h.nextTryMs, h.giveUpAtMs});
    // A time already past gives 0, so the caller ticks at once. At 1000 ms, with a retry at 1500
    // and the next target due at 1030, the wait is 30.
    return static_cast<int>(std::clamp<int64_t>(next - now, 0, INT_MAX));
}

std::vector<TGuardTarget> TGuard::Held() const {
    std::vector<TGuardTarget> out;
    for (const THeld& h : FHeld)
        if (h.state != TState::Ended) out.push_back(h.target);
    return out;
}

}  // namespace brelvia
