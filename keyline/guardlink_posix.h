// The release guard's channel on POSIX: brelvia-guard runs as a child process joined by a
// socket pair (the guard's standard input). What goes over it is TGuardLink's.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "keyline/guardlink.h"

namespace brelvia {

// How long a clean end waits for the guard to end after the goodbye.
inline constexpr int kGuardByeWaitMs = 1000;

// The guard beside the program (a build tree, a portable copy), else where the install puts it
// (../libexec/brelvia/brelvia-guard from the program's folder).
std::string GuardPath(const std::string& exeDir);

class TGuardLinkPosix : public TGuardLink {
public:
    // Starts the guard; a guard that cannot start is said once on stderr.
    explicit TGuardLinkPosix(std::string guardPath);
    // Says goodbye and waits (at most kGuardByeWaitMs) for the guard to end.
    ~TGuardLinkPosix() override;
    TGuardLinkPosix(const TGuardLinkPosix&) = delete;
    TGuardLinkPosix& operator=(const TGuardLinkPosix&) = delete;

    // The guard's process id, -1 when none runs.
    pid_t Pid() const;

private:
    bool Start() override;
    bool Send(const std::string& line, intptr_t handle) override;
    // The guard's end of the socket closes only as the guard ends.
    bool Running() override;
    // Closes this end without a goodbye; the guard is reaped once it has ended.
    void Drop() override;
    void Reap(bool waitBriefly);

    std::string FPath;
    int FFd = -1;
    pid_t FPid = -1;
    // Guards that were dropped and have not been reaped yet.
    std::vector<pid_t> FEnded;
};

}  // namespace brelvia
