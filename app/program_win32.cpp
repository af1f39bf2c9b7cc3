// Program entry on Windows: one copy per user, the main window and the message loop. Exit status
// 0 on every path. Started with the release guard's flag, it is the running copy's guard.
#include "app/window_win32_impl.h"

#include <commctrl.h>

#include <shellapi.h>

#include <cstring>

#include "app/errorreport.h"
#include "app/handover_win32.h"
#include "app/instance.h"

namespace brelvia {

namespace {

std::string ExePath() {
    std::wstring buf(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
        if (n < buf.size()) return Narrow(buf.substr(0, n));
        buf.resize(buf.size() * 2);
    }
}

// Whether this process was started as the release guard of a running copy: the one flag the
// program takes, given only by the program itself.
bool StartedAsGuard() {
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (!argv) return false;
    const std::wstring flag(kGuardFlag, kGuardFlag + std::strlen(kGuardFlag));
    const bool guard = argc == 2 && flag == argv[1];
    ::LocalFree(argv);
    return guard;
}

}  // namespace

int BrelviaMain(ICommApi& comm, ICommWait& wait, IHidApi& hid) {
    if (StartedAsGuard()) return RunReleaseGuard(hid);
    // A second copy brings the running one's window back, then ends without a word; it runs in
    // the place of one that was ending.
    if (TakeInstanceLock(kInstanceName) == TInstanceLock::Held &&
        HandOverToRunningCopy(kInstanceName))
        return 0;

    INITCOMMONCONTROLSEX icc{
        sizeof icc, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&icc);

    TMainWindowWin32 window(comm, wait, hid, ExeFolder(), Widen(ApplicationTitle(ExePath())));
    window.Start();
    window.Run();
    return 0;
}

}  // namespace brelvia
