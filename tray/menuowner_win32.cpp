#include "tray/menuowner_win32.h"

#include <windows.h>

namespace brelvia {

namespace {

bool OnScreen(HWND window) {
    return ::IsWindowVisible(window) && !::IsIconic(window);
}

// A plain static control as a top-level window: no class of our own to register, and it
// answers every message the menu's loop sends its owner.
HWND CreateStandIn(HWND window, int x, int y) {
    const auto instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(window, GWLP_HINSTANCE));
    return ::CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"STATIC", L"", WS_POPUP, x, y, 1, 1,
                             nullptr, nullptr, instance, nullptr);
}

}  // namespace

TMenuOwnerWin32::TMenuOwnerWin32(void* window, int x, int y) : FWindow(window), FOwner(window) {
    HWND main = static_cast<HWND>(window);
    if (!OnScreen(main)) FStandIn = CreateStandIn(main, x, y);
    if (FStandIn) {
        ::ShowWindow(static_cast<HWND>(FStandIn), SW_SHOWNA);
        FOwner = FStandIn;
    }
    ::SetForegroundWindow(static_cast<HWND>(FOwner));
}

TMenuOwnerWin32::~TMenuOwnerWin32() {
    // Posted to the program's window, which outlives the stand-in: the message only has to be
    // in the thread's queue.
    ::PostMessageW(static_cast<HWND>(FWindow), WM_NULL, 0, 0);
    if (FStandIn) ::DestroyWindow(static_cast<HWND>(FStandIn));
}

}  // namespace brelvia
