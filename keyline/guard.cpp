#include "keyline/guard.h"

#include <algorithm>

namespace brelvia {

void TGuard::Feed(const char* data, size_t size, int64_t nowMs) {
    for (size_t i = 0; i < size; ++i) {
        if (data[i] != '\n') {
            if (FLine.size() < kGuardMaxLine)
                FLine += data[i];
            else
                FOverlong = true;
            continue;
        }
        if (FOverlong)
            FLog.Say(TGuardSeverity::Error, "ignored an overlong line from the program");
        else
            TakeLine(FLine, nowMs);
        FLine.clear();
        FOverlong = false;
    }
}

void TGuard::TakeLine(const std::string& line, int64_t nowMs) {
    // After a goodbye, or once the program has gone, nothing it says counts any more.
    if (FEnding) return;
    TGuardMessage m;
    if (!ParseGuardLine(FKinds, line, m)) {
        FLog.Say(TGuardSeverity::Error,
                 "ignored a line that is no message: " + QuotedForReport(line));
        return;
    }
    const auto it = std::find_if(FHeld.begin(), FHeld.end(),
                                 [&](const THeld& h) { return h.target == m.target; });
    switch (m.verb) {
        case TGuardVerb::Keying:
            if (it != FHeld.end()) return;
            if (FHeld.size() >= kGuardMaxTargets) {
                FLog.Say(TGuardSeverity::Error,
                         "too many keyed targets: " + m.target.Label() + " is not guarded");
                return;
            }
            FHeld.push_back(THeld{m.target, 0, false, {}});
            return;
        case TGuardVerb::Released:
            if (it != FHeld.end()) FHeld.erase(it);
            return;
        case TGuardVerb::Bye:
            FGoodbye = true;
            StartEnding(nowMs);
            return;
    }
}

void TGuard::ProgramGone(const std::string& why, int64_t nowMs) {
    if (FEnding) return;
    if (!FHeld.empty())
        FLog.Say(TGuardSeverity::Notice, "the program has gone (" + why + ") while " +
                                             std::to_string(FHeld.size()) +
                                             " target(s) were keyed: releasing");
    StartEnding(nowMs);
}

void TGuard::StartEnding(int64_t nowMs) {
    FEnding = true;
    FGiveUpAtMs = nowMs + kGuardGiveUpMs;
    for (THeld& h : FHeld) h.nextTryMs = nowMs;
    Tick(nowMs);
}

void TGuard::Tick(int64_t nowMs) {
    if (!FEnding || FDone) return;
    for (auto it = FHeld.begin(); it != FHeld.end();) {
        if (nowMs < it->nextTryMs) {
            ++it;
            continue;
        }
        std::string why;
        const TGuardOutcome outcome = it->target.kind->Release(it->target, FServices, why);
        if (outcome == TGuardOutcome::Failed) {
            if (!it->failureSaid)
                FLog.Say(TGuardSeverity::Error, "cannot release " + it->target.Label() + ": " +
                                                    why + "; trying again for " +
                                                    std::to_string(kGuardGiveUpMs / 1000) + " s");
            it->failureSaid = true;
            it->lastFailure = why;
            it->nextTryMs = nowMs + kGuardRetryMs;
            ++it;
            continue;
        }
        const std::string when = FGoodbye ? " (still keyed at the program's goodbye)" : "";
        FLog.Say(TGuardSeverity::Notice,
                 outcome == TGuardOutcome::Released
                     ? "released " + it->target.Label() + when
                     : it->target.Label() + " has gone, and its keying with it" + when);
        it = FHeld.erase(it);
    }
    if (FHeld.empty()) {
        FDone = true;
    } else if (nowMs >= FGiveUpAtMs) {
        for (const THeld& h : FHeld)
            FLog.Say(TGuardSeverity::Error, "gave up releasing " + h.target.Label() + " (" +
                                                h.lastFailure + "): it may still be keyed");
        FGaveUp = true;
        FDone = true;
    }
}

int TGuard::WaitMs(int64_t nowMs) const {
    if (FDone) return 0;
    if (!FEnding) return -1;
    int64_t next = FGiveUpAtMs;
    for (const THeld& h : FHeld) next = std::min(next, h.nextTryMs);
    return static_cast<int>(std::max<int64_t>(0, next - nowMs));
}

std::vector<TGuardTarget> TGuard::Held() const {
    std::vector<TGuardTarget> out;
    for (const THeld& h : FHeld) out.push_back(h.target);
    return out;
}

}  // namespace brelvia
