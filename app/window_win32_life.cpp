// The window's start and end: where it opens, its close, and the end of the session.
#include "app/window_win32_impl.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/placement.h"

namespace brelvia {

namespace {

BOOL CALLBACK AddWorkArea(HMONITOR monitor, HDC, LPRECT, LPARAM areas) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!::GetMonitorInfoW(monitor, &info)) return TRUE;
    auto& list = *reinterpret_cast<std::vector<TScreenRect>*>(areas);
    const TScreenRect r{info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
    if (info.dwFlags & MONITORINFOF_PRIMARY)
        list.insert(list.begin(), r);
    else
        list.push_back(r);
    return TRUE;
}

// The monitors' work areas, the primary monitor's first.
std::vector<TScreenRect> WorkAreas() {
    std::vector<TScreenRect> areas;
    ::EnumDisplayMonitors(nullptr, nullptr, &AddWorkArea, reinterpret_cast<LPARAM>(&areas));
    return areas;
}

}  // namespace

// The restored window's top-left corner, also while it is minimized or hidden.
void TMainWindowWin32::Impl::StorePosition() {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    ::GetWindowPlacement(FWindow, &wp);
    RECT r = wp.rcNormalPosition;  // in work-area coordinates
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    FForm->view.left = r.left + work.left;
    FForm->view.top = r.top + work.top;
}

void TMainWindowWin32::Impl::Close() {
    if (FClosed) return;
    StorePosition();
    // The close was abandoned (the window stays open and working), or waits until the target
    // has confirmed the release.
    if (!FHost->Close()) return;
    FClosed = true;
    ::DestroyWindow(FWindow);
}

// Log-off or shutdown: the lines drop and the port closes; nothing is saved.
void TMainWindowWin32::Impl::EndSession() {
    FForm->SessionEnd();
    FTray->Remove();
    FClosed = true;
    ::DestroyWindow(FWindow);
}

TMainWindowWin32::TMainWindowWin32(ICommApi& comm, ICommWait& wait, IHidApi& hid,
                                   const std::string& exeFolder, std::wstring title)
    : FImpl(std::make_unique<Impl>(comm, wait, hid, exeFolder, std::move(title))) {}

TMainWindowWin32::~TMainWindowWin32() = default;

void TMainWindowWin32::Start() {
    FImpl->Start();
}

void TMainWindowWin32::Run() {
    FImpl->Run();
}

void TMainWindowWin32::Impl::Start() {
    TView& v = FForm->view;
    FHost->Run([this] { FForm->FormCreate(); });
    FHost->ShowWaiting();
    // The stored size is at 96 dpi.
    const SIZE size = FLayout.WindowSize(
        v.width, v.height, static_cast<DWORD>(::GetWindowLongW(FWindow, GWL_STYLE)),
        static_cast<DWORD>(::GetWindowLongW(FWindow, GWL_EXSTYLE)));
    if (v.width > 0 && v.positionSet) {
        // A stored corner from which no monitor shows a grip of the title bar would leave the
        // window out of reach: it comes up centred on the primary monitor's work area instead.
        const int title = ::GetSystemMetrics(SM_CYCAPTION) + ::GetSystemMetrics(SM_CYFIXEDFRAME);
        const TWindowPos pos =
            ReachablePosition(v.left, v.top, size.cx, size.cy, title, WorkAreas());
        v.left = pos.left;
        v.top = pos.top;
    }
    if (v.width > 0) {
        const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (v.positionSet ? 0 : SWP_NOMOVE);
        ::SetWindowPos(FWindow, nullptr, v.left, v.top, size.cx, size.cy, flags);
    }
    if (v.focusPTT) {
        FFocus = FWidgets.btnPTT;
        ::SetFocus(FWidgets.btnPTT);
    }
    // Started minimized: only a minimized taskbar button until the user restores it.
    ::ShowWindow(FWindow, v.minimized ? SW_SHOWMINIMIZED : SW_SHOWNORMAL);
    if (v.focusPTT && !v.minimized) ::SetFocus(FWidgets.btnPTT);
}

}  // namespace brelvia
