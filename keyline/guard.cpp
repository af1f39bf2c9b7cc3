#include "keyline/guard.h"

#include <algorithm>

#include "keyline/keyer_gpio.h"
#include "keyline/keyer_rigctld.h"
#include "keyline/target.h"

namespace brelvia {

namespace {

// A line that is no message, as a report may quote it: printable ASCII, at most 60 characters.
std::string Quoted(const std::string& line) {
    std::string out;
    for (char c : line.substr(0, 60)) out += (c >= ' ' && c <= '~') ? c : '?';
    return "\"" + out + (line.size() > 60 ? "...\"" : "\"");
}

}  // namespace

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
    if (!ParseGuardLine(line, m)) {
        FLog.Say(TGuardSeverity::Error, "ignored a line that is no message: " + Quoted(line));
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
        const TOutcome outcome = Release(it->target, why);
        if (outcome == TOutcome::Failed) {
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
                 outcome == TOutcome::Released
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

TGuard::TOutcome TGuard::Release(const TGuardTarget& t, std::string& why) {
    return t.kind == TGuardKind::Rigctld ? ReleaseRig(t, why) : ReleaseGpio(t, why);
}

TGuard::TOutcome TGuard::ReleaseRig(const TGuardTarget& t, std::string& why) {
    // As the program's own keyer releases: "T 0" over a connection of its own.
    int code = 0;
    std::string answer;
    bool reached = false;
    switch (ReleaseRigctld(FNet, t.host, t.port, false, code, answer, reached)) {
        case TRigctldAnswer::Ok:
            return TOutcome::Released;
        case TRigctldAnswer::Refused:
            why = "refused, RPRT " + std::to_string(code);
            break;
        case TRigctldAnswer::Bad:
            why = "an answer that is no report: " + Quoted(answer);
            break;
        case TRigctldAnswer::Lost:
            why = reached ? "no answer" : "no connection";
            break;
    }
    return TOutcome::Failed;
}

TGuard::TOutcome TGuard::ReleaseGpio(const TGuardTarget& t, std::string& why) {
    const auto gone = [](THidError e) { return e == THidError::NotFound || e == THidError::Gone; };
    THidError error = THidError::None;
    // As the program's own keyer opens it: only a keying interface gets the report.
    bool opened = false;
    const THidHandle h = OpenKeyingInterface(FHid, t.node, error, opened);
    if (h == kNoHid) {
        // Another device has taken the node's name: the interface that was keyed has gone.
        if (gone(error) || (opened && error == THidError::None)) return TOutcome::Gone;
        if (opened)
            why = "the device does not answer";
        else
            why = error == THidError::Denied ? "no permission to write the node" : "cannot open";
        return TOutcome::Failed;
    }
    const TGpioReport report = GpioReport(t.pin, false);
    const bool written = FHid.Write(h, report.data(), report.size(), error);
    FHid.Close(h);
    if (written) return TOutcome::Released;
    if (gone(error)) return TOutcome::Gone;
    why = "the report could not be written";
    return TOutcome::Failed;
}

}  // namespace brelvia
