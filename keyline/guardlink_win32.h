// The release guard's channel on Windows: the program's own executable, started again with
// kGuardFlag as a child process whose standard input is the read end of an anonymous pipe, is
// the guard. What goes over the pipe is TGuardLink's; a serial port handed to the guard is
// duplicated into its process and named by a line "HANDLE <n>" before its keying.
#pragma once

#include <string>

#include "keyline/guardlink.h"
#include "keyline/hidapi.h"

namespace brelvia {

// The command line flag that makes the program the release guard of the copy that started it.
inline constexpr const char* kGuardFlag = "--release-guard";
// How long a clean end waits for the guard to end after the goodbye.
inline constexpr unsigned kGuardByeWaitMs = 1000;

class TGuardLinkWin32 : public TGuardLink {
public:
    // Starts the guard; a guard that cannot start is said once on stderr.
    TGuardLinkWin32();
    // Says goodbye and waits (at most kGuardByeWaitMs) for the guard to end.
    ~TGuardLinkWin32() override;
    TGuardLinkWin32(const TGuardLinkWin32&) = delete;
    TGuardLinkWin32& operator=(const TGuardLinkWin32&) = delete;

private:
    bool Start() override;
    bool Send(const std::string& line, intptr_t handle) override;
    // Until the guard's process handle is signalled.
    bool Running() override;
    void Drop() override;

    void* FWrite = nullptr;    // the pipe's write end
    void* FProcess = nullptr;  // the guard's process
};

// The guard itself (guard_main_win32.cpp): reads the pipe until its end, then releases what is
// still keyed, GPIO pins through `hid`. Returns the exit status: 0, or 1 when a target could not
// be released.
int RunReleaseGuard(IHidApi& hid);

}  // namespace brelvia
