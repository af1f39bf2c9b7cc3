#include "keyline/guardlink.h"

#include <cstdio>

namespace brelvia {

void TGuardLink::Keying(const TGuardTarget& target) {
    std::lock_guard<std::mutex> lock(FMutex);
    const std::string line = GuardLine({TGuardVerb::Keying, target});
    if (line.empty()) {
        // A name the guard would refuse (it takes plain host names and addresses only).
        std::fprintf(stderr, "brelvia: %s cannot be guarded: its name is not plain enough\n",
                     target.Label().c_str());
        return;
    }
    if (Send(line)) return;
    // The guard has died (or never started): a new one takes the keying.
    Drop();
    if (Start() && Send(line)) return;
    if (!FWarned)
        std::fprintf(stderr, "brelvia: no release guard runs: %s is not guarded\n",
                     target.Label().c_str());
    FWarned = true;
}

void TGuardLink::Released(const TGuardTarget& target) {
    std::lock_guard<std::mutex> lock(FMutex);
    // A guard that cannot be told holds nothing this end still needs.
    Send(GuardLine({TGuardVerb::Released, target}));
}

}  // namespace brelvia
