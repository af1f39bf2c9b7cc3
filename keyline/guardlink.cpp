#include "keyline/guardlink.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/exception.h"
#include "core/messages.h"

namespace brelvia {

void TGuardLink::Keying(const TGuardTarget& target) {
    std::lock_guard<std::mutex> lock(FMutex);
    const std::string line = GuardLine({TGuardVerb::Keying, target});
    if (line.empty()) {
        // A name the guard would refuse (plain host names and addresses, a node's strict name):
        // stderr is no place for the operator, the window's next check says it.
        const std::string label = target.Label();
        std::fprintf(stderr, "brelvia: %s cannot be guarded: its name is not plain enough\n",
                     label.c_str());
        if (std::find(FRefused.begin(), FRefused.end(), label) == FRefused.end())
            FRefused.push_back(label);
        return;
    }
    if (std::find(FKeyed.begin(), FKeyed.end(), target) == FKeyed.end()) FKeyed.push_back(target);
    // The guard has died (or never started): a new one takes the keying, and any before it.
    if (Send(line, target.handle)) return;
    if (Restart()) {
        FUnguardedSaid = false;
        return;
    }
    if (!FWarned)
        std::fprintf(stderr, "brelvia: no release guard runs: %s is not guarded\n",
                     target.Label().c_str());
    FWarned = true;
}

void TGuardLink::Released(const TGuardTarget& target) {
    std::lock_guard<std::mutex> lock(FMutex);
    std::erase(FKeyed, target);
    // A guard that cannot be told holds nothing this end still needs.
    Send(GuardLine({TGuardVerb::Released, target}), -1);
}

void TGuardLink::Check() {
    // The window's thread never waits here: a keying being told on the worker holds the lock
    // only for as long as a line takes, and the next tick looks again.
    std::unique_lock<std::mutex> lock(FMutex, std::try_to_lock);
    if (!lock.owns_lock()) return;
    // A dead guard is replaced before anything is said.
    KeepGuard();
    SayRefused();
}

void TGuardLink::KeepGuard() {
    if (FKeyed.empty()) return;
    if (Running()) {
        FJustStarted = false;
        FDiedYoung = 0;
        return;
    }
    // The guard started last died before any check saw it run.
    if (std::exchange(FJustStarted, false)) ++FDiedYoung;
    // A guard that dies as soon as it starts (a broken install, a crash at start) is started
    // again only now and then, not at every tick, and counts as none.
    const bool crashing = FDiedYoung >= kGuardDiesYoungLimit;
    const bool tryNow = !crashing || FBackoff++ % kGuardBackoffChecks == 0;
    if (tryNow && Restart() && !crashing) {
        FUnguardedSaid = false;
        return;
    }
    if (std::exchange(FUnguardedSaid, true)) return;
    std::string labels;
    for (const TGuardTarget& t : FKeyed) labels += (labels.empty() ? "" : ", ") + t.Label();
    throw Exception(msg::kGuardUnavailable + labels);
}

void TGuardLink::SayRefused() {
    if (FSaidRefused == FRefused.size()) return;
    std::string labels;
    for (size_t i = std::exchange(FSaidRefused, FRefused.size()); i < FRefused.size(); ++i)
        labels += (labels.empty() ? "" : ", ") + FRefused[i];
    throw Exception(msg::kGuardRefused + labels);
}

bool TGuardLink::Restart() {
    Drop();
    if (!Start()) return false;
    FJustStarted = true;
    for (const TGuardTarget& t : FKeyed)
        if (!Send(GuardLine({TGuardVerb::Keying, t}), t.handle)) return false;
    return true;
}

}  // namespace brelvia
