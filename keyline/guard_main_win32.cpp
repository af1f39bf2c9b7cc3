// The release guard on Windows: the program's own executable started with kGuardFlag. It reads
// its standard input (the pipe from the program) until the pipe's end, then releases what is
// still keyed, in order and trying again as TGuard says, and ends. A serial port is a handle
// the program duplicated into this process, named by the line before its keying; a GPIO pin is
// set again through `hid`, the program's own HID service, by the interface's device path.
#include <algorithm>

#include "core/clock.h"
#include "keyline/commapi_win32.h"
#include "keyline/guard.h"
#include "keyline/guardkind_gpio.h"
#include "keyline/guardkind_rigctld.h"
#include "keyline/guardkind_serial.h"
#include "keyline/guardlink_win32.h"
#include "keyline/guardlog_win32.h"
#include "keyline/netapi_win32.h"

#include <windows.h>  // after the project's headers

namespace brelvia {

int RunReleaseGuard(IHidApi& hid) {
    // Neither Ctrl+C nor Ctrl+Break of a console it may share ends it.
    ::SetConsoleCtrlHandler(nullptr, TRUE);
    HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    TNetApiWin32 net;
    TCommApiWin32 comm;
    TGuardLogWin32 log;
    TSteadyClock clock;
    // The kinds of target this guard releases.
    const TGuardKinds kinds{&kRigctldGuardKind, &kGpioGuardKind, &kSerialGuardKind};
    TGuard guard(kinds, {net, hid, comm}, log, clock, TGuardHandles::Named);
    for (;;) {
        char bytes[512];
        DWORD got = 0;
        if (!in || !::ReadFile(in, bytes, sizeof bytes, &got, nullptr) || got == 0) {
            guard.ProgramGone("its end of the pipe closed");
            break;
        }
        guard.Feed(bytes, got);
    }
    while (!guard.Done()) {
        ::Sleep(static_cast<DWORD>(std::max(0, guard.WaitMs())));
        guard.Tick();
    }
    return guard.GaveUp() ? 1 : 0;
}

}  // namespace brelvia
