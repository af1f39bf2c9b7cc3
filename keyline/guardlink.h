// The program's side of the release guard, whatever carries its lines: tells the guard each
// keying and each confirmed release, refuses a target the guard would not take, and starts a
// guard again when the one it had has died. The channel itself (starting the guard process,
// sending a line, dropping a dead guard) is each platform's: guardlink_posix.h,
// guardlink_win32.h. Safe to call from any thread.
#pragma once

#include <mutex>
#include <string>

#include "keyline/releaseguard.h"

namespace brelvia {

class TGuardLink : public IReleaseGuard {
public:
    void Keying(const TGuardTarget& target) final;
    void Released(const TGuardTarget& target) final;

protected:
    // The platform's channel, called with FMutex held. Start says itself on stderr why a guard
    // cannot start, once (FWarned).
    virtual bool Start() = 0;
    // Writes the whole line at once; false when the guard cannot be told.
    virtual bool Send(const std::string& line) = 0;
    // Lets go of a guard that can no longer be told, without a goodbye.
    virtual void Drop() = 0;

    mutable std::mutex FMutex;
    // A guard that cannot start, or a keying left unguarded, was said on stderr already.
    bool FWarned = false;
};

}  // namespace brelvia
