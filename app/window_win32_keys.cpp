// The message loop, and the presses of "Push to talk" it tells the logic of before the button
// sees them.
#include "app/window_win32_impl.h"

namespace brelvia {

// A press that will click btnPTT, told to the logic before the button sees it: the mouse's
// physical button, Space or Enter (its first key-down, not the repeats).
void TMainWindowWin32::Impl::ButtonPress(const MSG& msg) {
    if (msg.hwnd != FWidgets.btnPTT || !::IsWindowEnabled(FWidgets.btnPTT)) return;
    int vk = 0;
    if (msg.message == WM_LBUTTONDOWN || msg.message == WM_LBUTTONDBLCLK)
        vk = ::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    const bool firstDown = (msg.lParam & 0x40000000) == 0;
    if (msg.message == WM_KEYDOWN && firstDown &&
        (msg.wParam == VK_SPACE || msg.wParam == VK_RETURN))
        vk = static_cast<int>(msg.wParam);
    if (vk) FHost->Run([this, vk] { FForm->btnPTTPress(vk); });
    // The button holds the mouse while it is down, so its release comes here wherever it is;
    // outside the button it clicks nothing.
    if (msg.message == WM_LBUTTONUP) {
        RECT r{};
        ::GetClientRect(FWidgets.btnPTT, &r);
        const POINT at{static_cast<short>(LOWORD(msg.lParam)),
                       static_cast<short>(HIWORD(msg.lParam))};
        const int button = ::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
        if (!::PtInRect(&r, at))
            FHost->Run([this, button] { FForm->btnPTTReleasedOutside(button); });
    }
}

// The window is no dialog, so the dialog keys would turn Enter on the button into an IDOK that
// names no control of it; the button is clicked here instead, as Space clicks it. A held Enter
// repeats its key-down, and every repeat would be one more click: the repeats do nothing.
bool TMainWindowWin32::Impl::EnterOnButton(const MSG& msg) {
    if (msg.message != WM_KEYDOWN || msg.wParam != VK_RETURN || msg.hwnd != FWidgets.btnPTT)
        return false;
    const bool firstDown = (msg.lParam & 0x40000000) == 0;
    if (firstDown && ::IsWindowEnabled(FWidgets.btnPTT))
        FHost->Run([this] { FForm->btnPTTUserClick(); });
    return true;
}

void TMainWindowWin32::Impl::Run() {
    MSG msg;
    while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
        ButtonPress(msg);
        if (EnterOnButton(msg)) continue;
        // The dialog keys: Tab between the controls, Space and Enter on the focused button.
        if (::IsWindow(FWindow) && ::IsDialogMessageW(FWindow, &msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    FWindow = nullptr;
}

}  // namespace brelvia
