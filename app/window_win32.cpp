#include "app/window_win32_impl.h"

#include <commctrl.h>
#include <mmsystem.h>

#include "app/handover_win32.h"
#include "core/language_win32.h"
#include "settings/settings.h"

namespace brelvia {

std::wstring Widen(const std::string& text) {
    return Utf16(text);
}

std::string Narrow(const std::wstring& text) {
    const int n = static_cast<int>(text.size());
    const int len = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), n, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(len), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), n, out.data(), len, nullptr, nullptr);
    return out;
}

void TTimerWin32::Start(unsigned periodMs) {
    // SetTimer with the id of a running timer restarts it with the new period.
    FRunning = ::SetTimer(FWindow, FId, periodMs, nullptr) != 0;
}

void TTimerWin32::Stop() {
    if (FRunning) ::KillTimer(FWindow, FId);
    FRunning = false;
}

TMainWindowWin32::Impl::Impl(ICommApi& comm, ICommWait& wait, IHidApi& hid,
                             const std::string& exeFolder, std::wstring title)
    : FComm(comm),
      FCommWait(wait),
      FHid(hid),
      FProfile(exeFolder + kSettingsFile),
      FTitle(std::move(title)) {
    CreateMainWindow();
    FDelayTimer.SetWindow(FWindow);
    FWatchTimer.SetWindow(FWindow);
    FSequenceTimer.SetWindow(FWindow);
    FPoster.SetWindow(FWindow);
    FReportBox.SetWindow(FWindow);
    FWave.SetWindow(FWindow);
    FForm = std::make_unique<TfrmMain>(TServices{FComm,
                                                 FPorts,
                                                 FWave,
                                                 FKeys,
                                                 FProfile,
                                                 FDelayTimer,
                                                 {&FGpio, &FRigctld},
                                                 &FGuardLink,
                                                 &FSequenceTimer,
                                                 &FLineWatch});
    FTray = std::make_unique<TTrayIconWin32>(FWindow, kTrayMessage);
    if (!FTray->Added()) ::SetTimer(FWindow, kTrayRetryTimer, 1000, nullptr);
    FControls = std::make_unique<TViewControlsWin32>(FWidgets, *FTray, FTitle);
    FMirror = std::make_unique<TViewMirror>(FForm->view, *FControls);
    FHost = std::make_unique<THost>(*FForm, *FMirror, FPoster, FReportBox, FWatchTimer);
    // Presses as they happen; the 150 ms poll only where the system gives no raw reports.
    if (!FKeys.Listen(FWindow)) ::SetTimer(FWindow, kPollTimer, 150, nullptr);
    FHost->Sync();
}

TMainWindowWin32::Impl::~Impl() {
    FTray.reset();
    if (FWindow && ::IsWindow(FWindow)) ::DestroyWindow(FWindow);
    FLineWatch.Stop();
    // The port component closes a port that is still open as it goes.
    FHost.reset();
    FForm.reset();
    if (FBlack) ::DeleteObject(FBlack);
}

LRESULT CALLBACK TMainWindowWin32::Impl::WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lp);
        ::SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Impl*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Messages before the window is ours to handle (creation) or while the logic is not yet
    // built go to the system's default handling.
    if (!self || !self->FHost) return ::DefWindowProcW(hwnd, msg, wp, lp);
    return self->Handle(msg, wp, lp);
}

LRESULT TMainWindowWin32::Impl::Handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
        case WM_COMMAND:
            Command(LOWORD(wp), HIWORD(wp));
            return 0;
        case WM_VSCROLL:
            if (lp) SpinChanged(reinterpret_cast<HWND>(lp));
            return 0;
        case WM_TIMER:
            if (wp == kPollTimer) HotKeyTick();
            if (wp == kWatchTimer) FHost->WatchTick();
            if (wp == kDelayTimer) FHost->Run([this] { FForm->sTimer_DelayTimer(); });
            if (wp == kTrayRetryTimer) RetryTray();
            return 0;
        case WM_INPUT:
            if (FKeys.Input(static_cast<intptr_t>(lp))) HotKeyTick();
            return ::DefWindowProcW(FWindow, msg, wp, lp);
        case MM_WIM_DATA:
            FHost->Run([this] { FForm->MMWimData(); });
            return 0;
        case WM_DEVICECHANGE:
            // A device came or went (DBT_DEVNODES_CHANGED and the like): capture that is down
            // starts again when it can.
            FHost->Run([this] { FForm->InputDevicesChanged(); });
            return TRUE;
        case WM_DPICHANGED:
            // Moved to a monitor of another DPI, or its DPI changed.
            FLayout.Rescale(FWindow, FWidgets.Hint, LOWORD(wp), *reinterpret_cast<RECT*>(lp));
            if (FTray) FTray->SetDpi(LOWORD(wp));
            return 0;
        case WM_CTLCOLORSTATIC:
            return ColorStatic(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp));
        case kTrayMessage:
            TrayMouse(lp);
            return 0;
        case kShowMessage:
            RestoreFromTray();
            // A close waiting for the target's release still ends the program: the new start
            // waits for that end and runs instead.
            if (!FForm->CloseWanted()) ConfirmShown(static_cast<unsigned long>(wp));
            return 0;
        case kSequenceMessage:
            if (!FSequenceTimer.Ticked(wp)) return 0;
            [[fallthrough]];  // the station goes on, as after a job of the worker
        case kKeyerDoneMessage:
            // A close that waited for the target's release happens now.
            if (!FClosed && FHost->KeyerDone()) Close();
            return 0;
        case kCallMessage:
            FPoster.Deliver();
            return 0;
        case kFootSwitchMessage:
            FHost->Run([this, wp, lp] {
                FForm->FootSwitchEvent(static_cast<TLineEvent>(wp), static_cast<unsigned>(lp));
            });
            return 0;
        case WM_SYSCOMMAND:
            // Into the tray only while the icon is there; otherwise an ordinary minimize keeps
            // the taskbar button, the one way back to the window.
            if ((wp & 0xFFF0) == SC_MINIMIZE && FTray->InNotificationArea()) {
                HideToTray();
                return 0;
            }
            break;
        case WM_ACTIVATE:
            // The control that has the focus as the window goes inactive (for another window
            // or a box) gets it back on return, as in a dialog; the system would leave it on
            // the window itself, where Space and Enter click nothing.
            if (LOWORD(wp) == WA_INACTIVE) {
                HWND focus = ::GetFocus();
                if (focus && ::IsChild(FWindow, focus)) FFocus = focus;
            }
            break;
        case WM_SETFOCUS:
            if (FFocus && ::IsChild(FWindow, FFocus) && ::IsWindowEnabled(FFocus)) {
                ::SetFocus(FFocus);
                return 0;
            }
            break;
        case WM_CLOSE:
            Close();
            return 0;
        case WM_QUERYENDSESSION:
            return TRUE;
        case WM_ENDSESSION:
            if (wp) EndSession();
            return 0;
        case WM_DESTROY:
            ::KillTimer(FWindow, kPollTimer);
            ::KillTimer(FWindow, kTrayRetryTimer);
            FDelayTimer.Stop();
            FWatchTimer.Stop();
            if (FTray) FTray->Remove();
            ::PostQuitMessage(0);
            return 0;
        default:
            if (msg == FTaskbarCreated && FTaskbarCreated) {
                FTray->Readd();
                return 0;
            }
    }
    return ::DefWindowProcW(FWindow, msg, wp, lp);
}

namespace {

bool Checked(HWND box) {
    return ::SendMessageW(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

}  // namespace

void TMainWindowWin32::Impl::Command(int id, int code) {
    // The user's changes go into the view; the control already shows them.
    TViewMirror& m = *FMirror;
    if (id == IdPort && code == CBN_DROPDOWN) {
        // The list is read again from the registry each time it drops down.
        FForm->cbCommPort_ListDropDown();
        FHost->Sync();
        return;
    }
    // A pick of the port already shown (CBN_SELENDOK alone) is the operator's choice too.
    if (id == IdPort && (code == CBN_SELCHANGE || code == CBN_SELENDOK)) {
        const int index =
            static_cast<int>(::SendMessageW(FWidgets.cbCommPort_List, CB_GETCURSEL, 0, 0));
        m.Input(&TView::portIndex, index);
        FControls->ShowLineTips(index);
        FForm->cbCommPort_ListChange();
        return;
    }
    if (code == CBN_SELCHANGE) {
        if (id == IdHotKey) {
            m.Input(&TView::hotKeyIndex,
                    static_cast<int>(::SendMessageW(FWidgets.cbHotKey, CB_GETCURSEL, 0, 0)));
            FHost->Run([this] { FForm->cbHotKeyChange(); });
        }
        return;
    }
    if (code != BN_CLICKED) return;
    switch (id) {
        case IdRTS:
            m.Input(&TView::rtsChosen, Checked(FWidgets.cbRTS));
            break;
        case IdDTR:
            m.Input(&TView::dtrChosen, Checked(FWidgets.cbDTR));
            break;
        case IdMinimizeOnStart:
            m.Input(&TView::minimizeOnStart, Checked(FWidgets.cbMinimizeOnStart));
            break;
        case IdVOX:
            m.Input(&TView::voxOn, Checked(FWidgets.cbEnabledVOX));
            FHost->Run([this] { FForm->cbEnabledVOXClick(); });
            break;
        case IdPTT:
            FHost->Run([this] { FForm->btnPTTUserClick(); });
            break;
    }
}

// The up-down controls' ranges are the view's, so their positions need no clamping.
void TMainWindowWin32::Impl::SpinChanged(HWND upDown) {
    if (FControls->Setting()) return;
    const int value = static_cast<int>(::SendMessageW(upDown, UDM_GETPOS32, 0, 0));
    if (upDown == FWidgets.seSensitivityUpDown) FMirror->Input(&TView::sensitivity, value);
    if (upDown == FWidgets.seDelayLevelUpDown) FMirror->Input(&TView::delayLevel, value);
}

LRESULT TMainWindowWin32::Impl::ColorStatic(HDC dc, HWND control) {
    if (control == FWidgets.OnAIR_Label) {
        const auto rgb = static_cast<uint32_t>(FForm->view.indicatorColor);
        ::SetTextColor(dc, RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
        ::SetBkColor(dc, RGB(0, 0, 0));
        return reinterpret_cast<LRESULT>(FBlack);
    }
    // The spin edits refuse typing but look like ordinary edits while enabled.
    if ((control == FWidgets.seSensitivity || control == FWidgets.seDelay_Level) &&
        ::IsWindowEnabled(control)) {
        ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
        ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_WINDOW));
    }
    return ::DefWindowProcW(FWindow, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                            reinterpret_cast<LPARAM>(control));
}

void TMainWindowWin32::Impl::HotKeyTick() {
    DWORD pid = 0;
    const HWND front = ::GetForegroundWindow();
    const bool ours = front && ::GetWindowThreadProcessId(front, &pid) == ::GetCurrentThreadId();
    FForm->view.reportActive = FHost->ReportShown() && ours;
    FHost->Run([this] { FForm->sTimerTimer(); });
}

}  // namespace brelvia
