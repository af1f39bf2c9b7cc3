#include "app/reportbox_win32.h"

#include "app/window_win32_impl.h"
#include "core/language_win32.h"

namespace brelvia {

void TReportBoxWin32::Show(const std::string& text) {
    // Over a window on screen the box is that window's; while the window is hidden in the tray
    // or minimized it is the whole program's (task-modal: every window of the program is
    // disabled), so the window cannot be restored and used behind it.
    HWND window = static_cast<HWND>(FWindow);
    const bool onScreen = ::IsWindowVisible(window) && !::IsIconic(window);
    UINT flags = MB_OK | MB_ICONERROR;
    if (!onScreen) flags |= MB_TASKMODAL;
    ::MessageBoxW(onScreen ? window : nullptr, ShownText(text).c_str(), FTitle.c_str(), flags);
}

}  // namespace brelvia
