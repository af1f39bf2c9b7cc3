// Inside of the Win32 main window, shared by its files. The project's headers come before
// windows.h: their constants share names with the system's macros.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/frmmain.h"
#include "app/host.h"
#include "app/poster_win32.h"
#include "app/precisetimer_win32.h"
#include "app/reportbox_win32.h"
#include "app/viewmirror.h"
#include "app/window_win32.h"
#include "hotkey/keystate_win32.h"
#include "keyline/guardlink_win32.h"
#include "keyline/kind_gpio.h"
#include "keyline/kind_rigctld.h"
#include "keyline/linewatch_win32.h"
#include "keyline/netapi_win32.h"
#include "keyline/portsource_win32.h"
#include "keyline/worker.h"
#include "settings/profile_win32.h"
#include "tray/tray_win32.h"
#include "voice/wavein_win32.h"

#include <windows.h>  // after the project's headers, see above

#include "app/layout_win32.h"

namespace brelvia {

// A timer of the main window (WM_TIMER with its own id).
class TTimerWin32 : public ITimer {
public:
    explicit TTimerWin32(UINT_PTR id) : FId(id) {}
    void SetWindow(HWND window) { FWindow = window; }
    void Start(unsigned periodMs) override;
    void Stop() override;
    bool Running() const override { return FRunning; }

private:
    HWND FWindow = nullptr;
    UINT_PTR FId;
    bool FRunning = false;
};

// The window's own controls, by their names in the stored layout.
struct TControlsWin32 {
    HWND Label1, cbCommPort_List, cbRTS, cbDTR, OnAIR_Label, Label2, cbHotKey, cbMinimizeOnStart;
    HWND btnPTT, GroupBox1, cbEnabledVOX, Label3, seSensitivity, seSensitivityUpDown;
    HWND pbMicSignalLevel, Label4, seDelay_Level, seDelayLevelUpDown, Hint;
};

// The controls behind the view mirror (window_win32_view.cpp).
class TViewControlsWin32 : public IViewControls {
public:
    // `title` heads the balloon messages of the tray icon.
    TViewControlsWin32(const TControlsWin32& controls, TTrayIconWin32& tray, std::wstring title)
        : FWidgets(controls), FTray(tray), FTitle(std::move(title)) {}
    void ShowPorts(const std::vector<std::string>& items,
                   const std::vector<std::string>& ids) override;
    void ShowPortIndex(int index) override;
    void ShowRtsChosen(bool on) override;
    void ShowDtrChosen(bool on) override;
    void ShowHotKeyIndex(int row) override;
    void ShowLearnedKey(const std::string& name) override;
    void ShowMinimizeOnStart(bool on) override;
    void ShowVoxOn(bool on) override;
    void ShowSensitivity(int value) override;
    void ShowDelayLevel(int value) override;
    void ShowMicLevel(int level) override;
    void ShowPttCaption(const std::string& caption) override;
    void ShowIndicatorColor(TColor colour) override;
    void ShowTrayImage(int index) override;
    void ShowHoldToTalk(bool on) override;
    void ShowTxTimeout(int seconds) override;
    void ShowMicrophones(const TWaveInDevices& inputs, const std::string& chosen) override;
    void ShowMicHeard(const std::string& text) override;
    void ShowTrayMessage(const std::string& text) override;
    void ShowEnabled(TControl control, bool enabled) override;
    // The RTS and DTR hints for the item at `index`: they say when the lines do not apply.
    void ShowLineTips(int index);
    // An up-down's position is being set: that is no turn of its arrows.
    bool Setting() const { return FSetting; }

private:
    // The hover hint of `control` (its text must live while the hint shows it: copied now).
    void SetHint(HWND control, std::wstring& text);
    void SetPosition(HWND upDown, int value);

    const TControlsWin32& FWidgets;
    TTrayIconWin32& FTray;
    std::wstring FTitle;
    bool FSetting = false;
};

// Control ids (above IDOK and IDCANCEL, which the dialog keys send).
enum TControlId : int {
    IdPort = 100,
    IdRTS,
    IdDTR,
    IdOnAir,
    IdHotKey,
    IdMinimizeOnStart,
    IdPTT,
    IdGroup,
    IdVOX,
    IdLevel,
    IdSensitivity,
    IdSensitivityUpDown,
    IdDelay,
    IdDelayUpDown,
    IdLabel
};

// The main window's class and caption: a second start finds the running copy's window by them.
inline constexpr const wchar_t* kMainWindowClass = L"TfrmMain";
inline constexpr const wchar_t* kMainWindowCaption = L"BRELVIA v1.5 - by ZORBUNE -";

inline constexpr UINT kTrayMessage = WM_APP + 1;
// Posted by a second start: bring the window back from the tray or from minimized.
inline constexpr UINT kShowMessage = WM_APP + 2;
// Posted by the worker: a job of it has ended.
inline constexpr UINT kKeyerDoneMessage = WM_APP + 3;
// A call posted to the window's queue (TPosterWin32).
inline constexpr UINT kCallMessage = WM_APP + 4;
// The station's wait is over (TPreciseTimerWin32).
inline constexpr UINT kSequenceMessage = WM_APP + 5;
// Posted by the foot switch's watch: its news (a TLineEvent) in wParam.
inline constexpr UINT kFootSwitchMessage = WM_APP + 6;
inline constexpr UINT_PTR kPollTimer = 1;   // sTimer, the hot key poll
inline constexpr UINT_PTR kDelayTimer = 2;  // sTimer_Delay, the VOX release timer
// A tray icon the shell refused is offered again at each tick (TTrayIconWin32::RetryTick).
inline constexpr UINT_PTR kTrayRetryTimer = 3;
inline constexpr UINT_PTR kWatchTimer = 4;  // the port watch, which the host starts and stops

struct TMainWindowWin32::Impl {
    Impl(ICommApi& comm, ICommWait& wait, IHidApi& hid, const std::string& exeFolder,
         std::wstring title);
    ~Impl();
    // What TMainWindowWin32's Start and Run do (window_win32_life.cpp, window_win32_keys.cpp).
    void Start();
    void Run();

    // Window and controls (window_win32_controls.cpp).
    void CreateMainWindow();
    void BuildControls();
    void BuildVoxGroup();
    HWND Make(const wchar_t* cls, const wchar_t* text, DWORD style, int left, int top, int width,
              int height, int id, DWORD exStyle = 0);
    HWND MakeSpinEdit(int left, int top, int id, int lo, int hi, int step, HWND& upDown);
    void AddHint(HWND control, const wchar_t* text);

    // Events (window_win32.cpp).
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
    void Command(int id, int code);
    void SpinChanged(HWND upDown);
    LRESULT ColorStatic(HDC dc, HWND control);
    // Asks the hot key (the 150 ms tick); a report in the foreground takes its presses.
    void HotKeyTick();

    // The tray icon (window_win32_tray.cpp).
    void TrayMouse(LPARAM lp);
    void AskRigctldTarget();
    // The tray's "Station...": the station's dialog over the window (app/stationdialog_win32).
    void OpenStation();
    void RetryTray();
    void HideToTray();
    void RestoreFromTray();

    // The close and the end of the session (window_win32_life.cpp).
    void Close();
    void EndSession();
    void StorePosition();

    // Presses of btnPTT in the message loop (window_win32_keys.cpp).
    void ButtonPress(const MSG& msg);
    // Enter on the focused btnPTT: its first key-down clicks the button once, its repeats
    // nothing. True when the message was this key and is handled.
    bool EnterOnButton(const MSG& msg);

private:
    ICommApi& FComm;
    ICommWait& FCommWait;
    IHidApi& FHid;
    TPortSourceWin32 FPorts;
    // Started first, gone last: it hears every release the logic makes as it goes.
    TGuardLinkWin32 FGuardLink;
    TNetApiWin32 FNet;
    // rigctld is talked to here, never on the window's thread; the window exists before the
    // first job is posted.
    TWorkerThread FWorker{[this] { ::PostMessageW(FWindow, kKeyerDoneMessage, 0, 0); }};
    // The kinds of keying target beside the serial ports, as the port list shows them.
    TGpioKind FGpio{FHid, FGuardLink};
    TRigctldKind FRigctld{FNet, FGuardLink, &FWorker};
    TWaveInWin32 FWave;
    TKeyStateWin32 FKeys;
    TProfileWin32 FProfile;
    TTimerWin32 FDelayTimer{kDelayTimer};
    TTimerWin32 FWatchTimer{kWatchTimer};
    TPreciseTimerWin32 FSequenceTimer{kSequenceMessage};
    TPosterWin32 FPoster{kCallMessage};
    // Its thread posts each change to the window; stopped before the logic goes.
    TLineWatchWin32 FLineWatch{FComm, FCommWait, [this](TLineEvent e, unsigned run) {
                                   ::PostMessageW(FWindow, kFootSwitchMessage,
                                                  static_cast<WPARAM>(e), static_cast<LPARAM>(run));
                               }};
    std::unique_ptr<TfrmMain> FForm;
    std::unique_ptr<TTrayIconWin32> FTray;
    std::unique_ptr<TViewControlsWin32> FControls;
    std::unique_ptr<TViewMirror> FMirror;  // shows the view in the controls, only what changed

    std::wstring FTitle;
    TReportBoxWin32 FReportBox{FTitle};
    // Runs the logic's handlers, shows the reports and the view.
    std::unique_ptr<THost> FHost;
    HWND FWindow = nullptr;
    TControlsWin32 FWidgets{};
    TLayoutWin32 FLayout;  // the controls' places and fonts at the monitor's DPI
    HBRUSH FBlack = nullptr;
    UINT FTaskbarCreated = 0;
    bool FClosed = false;
    HWND FFocus = nullptr;    // the control that had the focus when the window was deactivated
    HWND FStation = nullptr;  // the station's dialog while it is open
};

// UTF-16 for the system's wide calls: the program's texts are UTF-8; anything that is not (an
// ANSI path) is taken in the ANSI code page.
std::wstring Widen(const std::string& text);
std::string Narrow(const std::wstring& text);

}  // namespace brelvia
