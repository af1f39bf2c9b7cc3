// The tray icon's part of the window: its clicks and menu, hiding to it and restoring from it,
// and the menu's "Add rigctld...".
#include "app/window_win32_impl.h"

#include <string>

#include "app/inputbox_win32.h"
#include "app/stationdialog_win32.h"
#include "core/language_win32.h"
#include "core/messages.h"

namespace brelvia {

namespace {

// `text` without the blanks at its ends, as the Qt box's answer is taken.
std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

void TMainWindowWin32::Impl::TrayMouse(LPARAM lp) {
    if (FHost->ReportShown()) {
        // An error box is waiting for its answer: the icon brings it forward, and neither
        // shows the window behind it nor closes the program under it.
        if (TTrayIconWin32::ActionOf(static_cast<long>(lp)) != TTrayIconWin32::TAction::None) {
            HWND box = ::FindWindowW(L"#32770", FTitle.c_str());
            if (box) ::SetForegroundWindow(box);
        }
        return;
    }
    // The station's dialog is open: the icon brings it forward, and opens nothing besides.
    if (FStation) {
        if (TTrayIconWin32::ActionOf(static_cast<long>(lp)) != TTrayIconWin32::TAction::None)
            ::SetForegroundWindow(FStation);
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
            // The inputs as they are now, so that one plugged in since can be chosen.
            FForm->MicrophoneMenuOpens();
            const TTrayIconWin32::TMenuChoice chosen =
                FTray->RunMenu(FForm->view.holdToTalk, FForm->view.txTimeout,
                               MicrophoneMenu(FForm->view.voxInputs, FForm->view.voxInput),
                               FForm->FootSwitchCaption());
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
                case TTrayIconWin32::TChoice::Station:
                    OpenStation();
                    break;
                case TTrayIconWin32::TChoice::TxTimeout:
                    FMirror->Input(&TView::txTimeout, chosen.seconds);
                    FForm->TxTimeoutChange();
                    break;
                case TTrayIconWin32::TChoice::Microphone:
                    FMirror->Input(&TView::voxInput, chosen.input);
                    FHost->Run([this] { FForm->VoxInputChange(); });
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
    if (!AskText(onScreen ? FWindow : nullptr, FTitle, ShownText(msg::kRigctldAsk), address))
        return;
    const std::string typed = Trimmed(Narrow(address));
    FHost->Run([this, typed] { FForm->AddRigctldTarget(typed); });
}

// The targets offered are the port list's as its drop-down would show them now; OK puts the
// form into the view, saved with the rest at the close; a foot switch changed there is watched
// at once.
void TMainWindowWin32::Impl::OpenStation() {
    FForm->cbCommPort_ListDropDown();
    FHost->Sync();
    const bool onScreen = ::IsWindowVisible(FWindow) && !::IsIconic(FWindow);
    const TView& v = FForm->view;
    RunStationDialog(
        onScreen ? FWindow : nullptr, FTitle, StationFormOf(v), v.ports,
        [this](const TStationForm& form) { return StationFormProblem(form, FForm->view); },
        [this](const TStationForm& form) {
            FHost->Run([this, &form] { FForm->ApplyStation(form); });
        },
        [this](HWND box) { FStation = box; });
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
void TMainWindowWin32::Impl::RetryTray() {
    if (!FTray->RetryTick()) ::KillTimer(FWindow, kTrayRetryTimer);
}

}  // namespace brelvia
