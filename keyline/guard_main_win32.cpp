// The release guard on Windows: the program's own executable started with kGuardFlag. It reads
// its standard input (the pipe from the program) until the pipe's end, then releases what is
// still keyed, trying again as TGuard says, and ends.
#include <algorithm>

#include "keyline/guard.h"
#include "keyline/guardkind_gpio.h"
#include "keyline/guardkind_rigctld.h"
#include "keyline/guardlink_win32.h"
#include "keyline/guardlog_win32.h"
#include "keyline/hidapi_win32.h"
#include "keyline/netapi_win32.h"

#include <windows.h>  // after the project's headers

namespace brelvia {

namespace {

int64_t NowMs() {
    return static_cast<int64_t>(::GetTickCount64());
}

}  // namespace

int RunReleaseGuard() {
    // Neither Ctrl+C nor Ctrl+Break of a console it may share ends it.
    ::SetConsoleCtrlHandler(nullptr, TRUE);
    HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    TNetApiWin32 net;
    THidApiWin32 hid;
    TGuardLogWin32 log;
    // The kinds of target this guard releases.
    const TGuardKinds kinds{&kRigctldGuardKind, &kGpioGuardKind};
    TGuard guard(kinds, {net, hid}, log);
    for (;;) {
        char bytes[512];
        DWORD got = 0;
        if (!in || !::ReadFile(in, bytes, sizeof bytes, &got, nullptr) || got == 0) {
            guard.ProgramGone("its end of the pipe closed", NowMs());
            break;
        }
        guard.Feed(bytes, got, NowMs());
    }
    while (!guard.Done()) {
        ::Sleep(static_cast<DWORD>(std::max(0, guard.WaitMs(NowMs()))));
        guard.Tick(NowMs());
    }
    return guard.GaveUp() ? 1 : 0;
}

}  // namespace brelvia
