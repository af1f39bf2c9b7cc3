// Program entry on Windows: one copy per user, the main window and the message loop. Exit status
// 0 on every path.
#include "app/window_win32_impl.h"

#include <commctrl.h>

#include "app/errorreport.h"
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

// A second start: the running copy's window comes back from the tray or from minimized. This
// process, started by the user, may hand the foreground on to it.
void ShowRunningCopy() {
    HWND running = ::FindWindowW(kMainWindowClass, kMainWindowCaption);
    if (!running) return;
    DWORD pid = 0;
    ::GetWindowThreadProcessId(running, &pid);
    ::AllowSetForegroundWindow(pid);
    ::PostMessageW(running, kShowMessage, 0, 0);
}

}  // namespace

int BrelviaMain(ICommApi& comm) {
    // A second copy brings the running one's window back, then ends without a word.
    if (TakeInstanceLock(kInstanceName) == TInstanceLock::Held) {
        ShowRunningCopy();
        return 0;
    }

    INITCOMMONCONTROLSEX icc{
        sizeof icc, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&icc);

    TMainWindowWin32 window(comm, ExeFolder(), Widen(ApplicationTitle(ExePath())));
    window.Start();
    window.Run();
    return 0;
}

}  // namespace brelvia
