// The program's side of the release guard on POSIX: starts brelvia-guard as a child process
// joined by a socket pair (the guard's standard input), and tells it each GPIO and rigctld
// keying and release. A guard that has died is started again at the next keying. Safe to call
// from any thread.
#pragma once

#include <sys/types.h>

#include <mutex>
#include <string>
#include <vector>

#include "keyline/releaseguard.h"

namespace brelvia {

// How long a clean end waits for the guard to end after the goodbye.
inline constexpr int kGuardByeWaitMs = 1000;

// The guard beside the program (a build tree, a portable copy), else where the install puts it
// (../libexec/brelvia/brelvia-guard from the program's folder).
std::string GuardPath(const std::string& exeDir);

class TGuardLinkPosix : public IReleaseGuard {
public:
    // Starts the guard; a guard that cannot start is said once on stderr.
    explicit TGuardLinkPosix(std::string guardPath);
    // Says goodbye and waits (at most kGuardByeWaitMs) for the guard to end.
    ~TGuardLinkPosix() override;
    TGuardLinkPosix(const TGuardLinkPosix&) = delete;
    TGuardLinkPosix& operator=(const TGuardLinkPosix&) = delete;

    void Keying(const TGuardTarget& target) override;
    void Released(const TGuardTarget& target) override;
    // The guard's process id, -1 when none runs.
    pid_t Pid() const;

private:
    bool Start();
    bool Send(const std::string& line);
    // Closes this end without a goodbye and reaps what has ended.
    void Drop();
    void Reap(bool waitBriefly);

    mutable std::mutex FMutex;
    std::string FPath;
    int FFd = -1;
    pid_t FPid = -1;
    // Guards that were dropped and have not been reaped yet.
    std::vector<pid_t> FEnded;
    bool FWarned = false;
};

}  // namespace brelvia
