#include "app/handover_win32.h"

#include "app/window_win32_impl.h"

#include <string>

namespace brelvia {

namespace {

// Long enough for a copy to save its settings and release its target as it closes.
constexpr DWORD kHandOverMs = 10000;
constexpr DWORD kLookMs = 50;  // how often the running copy's window is looked for

// The event a start waits on for the running copy's answer: one per start, in the user's
// local namespace as the lock is.
std::string ShownEventName(unsigned long pid) {
    return "BRELVIA shown " + std::to_string(pid);
}

// Posted, so that the request queues behind a close already asked of the running copy: a
// window that closes never answers it.
bool AskToShow() {
    HWND running = ::FindWindowW(kMainWindowClass, kMainWindowCaption);
    if (!running) return false;
    DWORD pid = 0;
    ::GetWindowThreadProcessId(running, &pid);
    // This process, started by the user, may hand the foreground on to it.
    ::AllowSetForegroundWindow(pid);
    return ::PostMessageW(running, kShowMessage, ::GetCurrentProcessId(), 0) != FALSE;
}

}  // namespace

bool HandOverToRunningCopy(const char* lockName) {
    HANDLE shown =
        ::CreateEventA(nullptr, TRUE, FALSE, ShownEventName(::GetCurrentProcessId()).c_str());
    HANDLE lock = ::OpenMutexA(SYNCHRONIZE, FALSE, lockName);
    if (!shown || !lock) {
        // Nothing to wait on: the running copy is left alone, as it always was.
        if (shown) ::CloseHandle(shown);
        if (lock) ::CloseHandle(lock);
        return true;
    }
    const DWORD start = ::GetTickCount();
    bool asked = false;
    DWORD got = WAIT_TIMEOUT;
    // The copy may not have made its window yet: it is looked for again until it is there.
    while (got == WAIT_TIMEOUT && ::GetTickCount() - start < kHandOverMs) {
        if (!asked) asked = AskToShow();
        const HANDLE both[] = {shown, lock};
        got = ::WaitForMultipleObjects(2, both, FALSE, kLookMs);
    }
    ::CloseHandle(shown);
    // The lock is this process' now, owned until it ends (as TakeInstanceLock's is).
    if (got == WAIT_OBJECT_0 + 1 || got == WAIT_ABANDONED_0 + 1) return false;
    ::CloseHandle(lock);
    return true;
}

void ConfirmShown(unsigned long requester) {
    if (!requester) return;
    HANDLE shown = ::OpenEventA(EVENT_MODIFY_STATE, FALSE, ShownEventName(requester).c_str());
    if (!shown) return;
    ::SetEvent(shown);
    ::CloseHandle(shown);
}

}  // namespace brelvia
