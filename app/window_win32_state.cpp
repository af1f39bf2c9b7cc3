// Mirroring the view elements into the controls, hiding to and restoring from the tray, the
// close and the end of the session.
#include "app/window_win32_impl.h"

#include <commctrl.h>

#include <exception>
#include <string>
#include <vector>

#include "app/inputbox_win32.h"
#include "app/placement.h"

namespace brelvia {

namespace {

void SetCheck(HWND box, bool on) {
    ::SendMessageW(box, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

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

// `text` without the blanks at its ends, as the Qt box's answer is taken.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The monitors' work areas, the primary monitor's first.
std::vector<TScreenRect> WorkAreas() {
    std::vector<TScreenRect> areas;
    ::EnumDisplayMonitors(nullptr, nullptr, &AddWorkArea, reinterpret_cast<LPARAM>(&areas));
    return areas;
}

}  // namespace

// The lasting names are not shown on this front-end.
void TViewControlsWin32::ShowPorts(const std::vector<std::string>& items,
                                   const std::vector<std::string>&) {
    ::SendMessageW(FWidgets.cbCommPort_List, CB_RESETCONTENT, 0, 0);
    for (const std::string& item : items)
        ::SendMessageW(FWidgets.cbCommPort_List, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(Widen(item).c_str()));
}

void TViewControlsWin32::ShowPortIndex(int index) {
    ::SendMessageW(FWidgets.cbCommPort_List, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ShowLineTips(index);
}

void TViewControlsWin32::ShowLineTips(int index) {
    std::wstring item;
    if (index >= 0) {
        const auto length = ::SendMessageW(FWidgets.cbCommPort_List, CB_GETLBTEXTLEN, index, 0);
        if (length > 0) {
            item.resize(static_cast<size_t>(length) + 1);
            ::SendMessageW(FWidgets.cbCommPort_List, CB_GETLBTEXT, index,
                           reinterpret_cast<LPARAM>(item.data()));
            item.resize(static_cast<size_t>(length));
        }
    }
    std::wstring tip = Widen(LinesTip(Narrow(item)));
    // Each check box has two tools: on the control, and on its rectangle in the window.
    for (HWND box : {FWidgets.cbRTS, FWidgets.cbDTR})
        for (UINT_PTR id :
             {reinterpret_cast<UINT_PTR>(box), static_cast<UINT_PTR>(::GetDlgCtrlID(box))}) {
            TOOLINFOW tool{};
            tool.cbSize = sizeof tool;
            tool.hwnd = ::GetParent(FWidgets.cbCommPort_List);
            tool.uId = id;
            tool.lpszText = tip.data();
            ::SendMessageW(FWidgets.Hint, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
        }
}

void TViewControlsWin32::ShowRtsChosen(bool on) {
    SetCheck(FWidgets.cbRTS, on);
}

void TViewControlsWin32::ShowDtrChosen(bool on) {
    SetCheck(FWidgets.cbDTR, on);
}

void TViewControlsWin32::ShowHotKeyIndex(int row) {
    ::SendMessageW(FWidgets.cbHotKey, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
}

void TViewControlsWin32::ShowMinimizeOnStart(bool on) {
    SetCheck(FWidgets.cbMinimizeOnStart, on);
}

void TViewControlsWin32::ShowVoxOn(bool on) {
    SetCheck(FWidgets.cbEnabledVOX, on);
}

void TViewControlsWin32::ShowSensitivity(int value) {
    ::SendMessageW(FWidgets.seSensitivityUpDown, UDM_SETPOS32, 0, value);
}

void TViewControlsWin32::ShowDelayLevel(int value) {
    ::SendMessageW(FWidgets.seDelayLevelUpDown, UDM_SETPOS32, 0, value);
}

void TViewControlsWin32::ShowMicLevel(int level) {
    ::SendMessageW(FWidgets.pbMicSignalLevel, PBM_SETPOS, static_cast<WPARAM>(level), 0);
}

void TViewControlsWin32::ShowPttCaption(const std::string& caption) {
    ::SetWindowTextW(FWidgets.btnPTT, Widen(caption).c_str());
}

// The label takes its text colour from the view when it paints (WM_CTLCOLORSTATIC).
void TViewControlsWin32::ShowIndicatorColor(TColor) {
    ::InvalidateRect(FWidgets.OnAIR_Label, nullptr, TRUE);
}

void TViewControlsWin32::ShowTrayImage(int index) {
    FTray.SetIconIndex(index);
}

// The tray menu is built when it opens, with the tick and the time-out the view holds then.
void TViewControlsWin32::ShowHoldToTalk(bool) {}
void TViewControlsWin32::ShowTxTimeout(int) {}

void TViewControlsWin32::ShowTrayMessage(const std::string& text) {
    FTray.ShowBalloon(FTitle, Widen(text));
}

void TViewControlsWin32::ShowEnabled(TControl control, bool enabled) {
    const std::pair<TControl, HWND> controls[] = {
        {TControl::cbCommPort_List, FWidgets.cbCommPort_List},
        {TControl::cbRTS, FWidgets.cbRTS},
        {TControl::cbDTR, FWidgets.cbDTR},
        {TControl::cbHotKey, FWidgets.cbHotKey},
        {TControl::cbMinimizeOnStart, FWidgets.cbMinimizeOnStart},
        {TControl::btnPTT, FWidgets.btnPTT},
        {TControl::Label3, FWidgets.Label3},
        {TControl::seSensitivity, FWidgets.seSensitivity},
        {TControl::seSensitivity, FWidgets.seSensitivityUpDown},
        {TControl::Label4, FWidgets.Label4},
        {TControl::seDelay_Level, FWidgets.seDelay_Level},
        {TControl::seDelay_Level, FWidgets.seDelayLevelUpDown},
        {TControl::pbMicSignalLevel, FWidgets.pbMicSignalLevel}};
    for (const auto& [which, w] : controls)
        if (which == control) ::EnableWindow(w, enabled);
}

void TMainWindowWin32::Impl::Sync() {
    // Setting an up-down's position is no turn of its arrows.
    FSyncing = true;
    FMirror->Push();
    FSyncing = false;
}

void TMainWindowWin32::Impl::TrayMouse(LPARAM lp) {
    if (FReports.Any()) {
        // An error box is waiting for its answer: the icon brings it forward, and neither
        // shows the window behind it nor closes the program under it.
        if (TTrayIconWin32::ActionOf(static_cast<long>(lp)) != TTrayIconWin32::TAction::None) {
            HWND box = ::FindWindowW(L"#32770", FTitle.c_str());
            if (box) ::SetForegroundWindow(box);
        }
        return;
    }
    switch (TTrayIconWin32::ActionOf(static_cast<long>(lp))) {
        case TTrayIconWin32::TAction::HideOrRestore:
            if (::IsWindowVisible(FWindow) && !::IsIconic(FWindow))
                HideToTray();
            else
                RestoreFromTray();
            break;
        case TTrayIconWin32::TAction::Menu: {
            const TTrayIconWin32::TMenuChoice chosen =
                FTray->RunMenu(FForm->view.holdToTalk, FForm->view.txTimeout);
            switch (chosen.choice) {
                case TTrayIconWin32::TChoice::Close:
                    // Closes the window exactly as its close box does.
                    ::SendMessageW(FWindow, WM_CLOSE, 0, 0);
                    break;
                case TTrayIconWin32::TChoice::HoldToTalk:
                    FMirror->Input(&TView::holdToTalk, !FForm->view.holdToTalk);
                    break;
                case TTrayIconWin32::TChoice::AddRigctld:
                    AskRigctldTarget();
                    break;
                case TTrayIconWin32::TChoice::TxTimeout:
                    FMirror->Input(&TView::txTimeout, chosen.seconds);
                    FForm->TxTimeoutChange();
                    break;
                case TTrayIconWin32::TChoice::None:
                    break;
            }
            break;
        }
        case TTrayIconWin32::TAction::None:
            break;
    }
}

// The operator names a rigctld target; it joins the port list and is chosen.
void TMainWindowWin32::Impl::AskRigctldTarget() {
    std::wstring address =
        Widen(std::string(kRigctldDefaultHost) + ":" + std::to_string(kRigctldDefaultPort));
    const bool onScreen = ::IsWindowVisible(FWindow) && !::IsIconic(FWindow);
    if (!AskText(onScreen ? FWindow : nullptr, FTitle, L"rigctld address (host:port):", address))
        return;
    const std::string typed = Trimmed(Narrow(address));
    Guard([this, typed] { FForm->AddRigctldTarget(typed); });
}

// Minimize, then drop the taskbar button: only the tray icon is left.
void TMainWindowWin32::Impl::HideToTray() {
    if (::IsWindowVisible(FWindow) && !::IsIconic(FWindow)) ::ShowWindow(FWindow, SW_MINIMIZE);
    ::ShowWindow(FWindow, SW_HIDE);
}

void TMainWindowWin32::Impl::RestoreFromTray() {
    ::ShowWindow(FWindow, SW_RESTORE);
    ::SetForegroundWindow(FWindow);
}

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
    try {
        // The target has not yet answered the release: the window stays until it has.
        if (!FForm->FormClose()) {
            Sync();
            return;
        }
    } catch (const std::exception& e) {
        // The close is abandoned: the window stays open and working.
        Sync();
        Report(e.what());
        return;
    }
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

TMainWindowWin32::TMainWindowWin32(ICommApi& comm, IHidApi& hid, const std::string& exeFolder,
                                   std::wstring title)
    : FImpl(std::make_unique<Impl>(comm, hid, exeFolder, std::move(title))) {}

TMainWindowWin32::~TMainWindowWin32() = default;

void TMainWindowWin32::Start() {
    FImpl->Start();
}

void TMainWindowWin32::Run() {
    FImpl->Run();
}

void TMainWindowWin32::Impl::Start() {
    TView& v = FForm->view;
    Guard([this] { FForm->FormCreate(); });
    if (v.width > 0 && v.positionSet) {
        // A stored corner from which no monitor shows a grip of the title bar would leave the
        // window out of reach: it comes up centred on the primary monitor's work area instead.
        const int title = ::GetSystemMetrics(SM_CYCAPTION) + ::GetSystemMetrics(SM_CYFIXEDFRAME);
        const TWindowPos pos =
            ReachablePosition(v.left, v.top, v.width, v.height, title, WorkAreas());
        v.left = pos.left;
        v.top = pos.top;
    }
    if (v.width > 0) {
        const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | (v.positionSet ? 0 : SWP_NOMOVE);
        ::SetWindowPos(FWindow, nullptr, v.left, v.top, v.width, v.height, flags);
    }
    if (v.focusPTT) {
        FFocus = FWidgets.btnPTT;
        ::SetFocus(FWidgets.btnPTT);
    }
    // Started minimized: only a minimized taskbar button until the user restores it.
    ::ShowWindow(FWindow, v.minimized ? SW_SHOWMINIMIZED : SW_SHOWNORMAL);
    if (v.focusPTT && !v.minimized) ::SetFocus(FWidgets.btnPTT);
}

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
    if (vk) Guard([this, vk] { FForm->btnPTTPress(vk); });
    // The button holds the mouse while it is down, so its release comes here wherever it is;
    // outside the button it clicks nothing.
    if (msg.message == WM_LBUTTONUP) {
        RECT r{};
        ::GetClientRect(FWidgets.btnPTT, &r);
        const POINT at{static_cast<short>(LOWORD(msg.lParam)),
                       static_cast<short>(HIWORD(msg.lParam))};
        const int button = ::GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
        if (!::PtInRect(&r, at)) Guard([this, button] { FForm->btnPTTReleasedOutside(button); });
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
        Guard([this] { FForm->btnPTTUserClick(); });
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
