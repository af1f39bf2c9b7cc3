// The main window and its controls, as the stored layout places them (pixels at 96 dpi, client
// coordinates; the VOX controls are offset by their group box), scaled for the monitor's DPI by
// TLayoutWin32. Created in tab order, since the dialog keys walk the controls in the order they
// were made.
#include "app/window_win32_impl.h"

#include <commctrl.h>

#include "app/accessible_win32.h"
#include "app/view.h"
#include "hotkey/hotkeys.h"
#include "tray/dpi_win32.h"
#include "tray/resources_win32.h"

namespace brelvia {

namespace {

constexpr int kGroupLeft = 8, kGroupTop = 88;
constexpr int kDropDownHeight = 240;  // the list of a combo box, below its 21-pixel field

HICON MainIcon(int size) {
    return static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON,
                                           size, size, LR_DEFAULTCOLOR));
}

}  // namespace

void TMainWindowWin32::Impl::CreateMainWindow() {
    HINSTANCE inst = ::GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &Impl::WndProc;
    wc.hInstance = inst;
    wc.hIcon = MainIcon(::GetSystemMetrics(SM_CXICON));
    wc.hIconSm = MainIcon(::GetSystemMetrics(SM_CXSMICON));
    wc.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kMainWindowClass;
    ::RegisterClassExW(&wc);

    FBlack = ::CreateSolidBrush(RGB(0, 0, 0));
    FTaskbarCreated = ::RegisterWindowMessageW(L"TaskbarCreated");

    // Fixed single border; system menu and minimize box only.
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    FWindow = ::CreateWindowExW(0, kMainWindowClass, kMainWindowCaption, style, CW_USEDEFAULT,
                                CW_USEDEFAULT, 320, 220, nullptr, nullptr, inst, this);
    FLayout.SetDpi(WindowDpi(FWindow));
    BuildControls();
}

HWND TMainWindowWin32::Impl::Make(const wchar_t* cls, const wchar_t* text, DWORD style, int left,
                                  int top, int width, int height, int id, DWORD exStyle) {
    const RECT r = FLayout.Scaled(left, top, width, height);
    HWND w = ::CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                               r.right - r.left, r.bottom - r.top, FWindow,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               ::GetModuleHandleW(nullptr), nullptr);
    FLayout.Keep(w, left, top, width, height);
    ::SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(FLayout.Font(false)), FALSE);
    return w;
}

void TMainWindowWin32::Impl::BuildControls() {
    constexpr DWORD kTab = WS_TABSTOP;
    constexpr DWORD kPickOnly = CBS_DROPDOWNLIST | WS_VSCROLL | kTab;
    FWidgets.Label1 = Make(L"STATIC", L"Port:", SS_LEFTNOWORDWRAP, 8, 8, 33, 13, IdLabel);
    FWidgets.cbCommPort_List =
        Make(L"COMBOBOX", L"", kPickOnly, 40, 8, 89, kDropDownHeight, IdPort);
    FWidgets.cbRTS = Make(L"BUTTON", L"RTS", BS_AUTOCHECKBOX | kTab, 136, 8, 49, 17, IdRTS);
    FWidgets.cbDTR = Make(L"BUTTON", L"DTR", BS_AUTOCHECKBOX | kTab, 184, 8, 49, 17, IdDTR);
    FWidgets.Label2 = Make(L"STATIC", L"Hot Key:", SS_LEFTNOWORDWRAP, 8, 40, 41, 13, IdLabel);
    FWidgets.cbHotKey = Make(L"COMBOBOX", L"", kPickOnly, 56, 40, 137, kDropDownHeight, IdHotKey);
    // A drop-down's own name would be the item it shows.
    NameByLabel(FWidgets.Label1, FWidgets.cbCommPort_List);
    NameByLabel(FWidgets.Label2, FWidgets.cbHotKey);
    for (const char* name : HotKeyNames)
        ::SendMessageW(FWidgets.cbHotKey, CB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(Widen(name).c_str()));
    // On black; its text colour is the indicator colour (WM_CTLCOLORSTATIC).
    FWidgets.OnAIR_Label =
        Make(L"STATIC", L"On AIR", SS_CENTER | SS_SUNKEN | SS_NOPREFIX, 232, 8, 73, 20, IdOnAir);
    FLayout.SetBold(FWidgets.OnAIR_Label);
    FWidgets.cbMinimizeOnStart = Make(L"BUTTON", L"Minimize On Start", BS_AUTOCHECKBOX | kTab, 200,
                                      40, 105, 17, IdMinimizeOnStart);
    FWidgets.btnPTT = Make(L"BUTTON", Widen(kCaptionReleased).c_str(), BS_PUSHBUTTON | kTab, 8, 64,
                           297, 25, IdPTT);
    FLayout.SetBold(FWidgets.btnPTT);
    BuildVoxGroup();
    FLayout.FitTexts();
}

void TMainWindowWin32::Impl::BuildVoxGroup() {
    constexpr int kX = kGroupLeft, kY = kGroupTop;
    FWidgets.GroupBox1 = Make(L"BUTTON", L" VOX setup ", BS_GROUPBOX, kX, kY, 297, 97, IdGroup);
    FWidgets.cbEnabledVOX = Make(L"BUTTON", L"Enabled VOX", BS_AUTOCHECKBOX | WS_TABSTOP, kX + 8,
                                 kY + 16, 89, 17, IdVOX);
    FWidgets.pbMicSignalLevel = Make(PROGRESS_CLASSW, L"", 0, kX + 8, kY + 40, 281, 17, IdLevel);
    ::SendMessageW(FWidgets.pbMicSignalLevel, PBM_SETRANGE32, 0, 100);
    AddHint(FWidgets.pbMicSignalLevel, Widen(kMicLevelHint).c_str());
    // Empty until a target other than a serial port is chosen (TViewControlsWin32).
    AddHint(FWidgets.cbRTS, L"");
    AddHint(FWidgets.cbDTR, L"");
    FWidgets.Label3 =
        Make(L"STATIC", L"Sensitivity (%):", SS_RIGHT, kX + 144, kY + 16, 81, 13, IdLabel);
    FWidgets.seSensitivity = MakeSpinEdit(kX + 235, kY + 16, IdSensitivity, kSensitivityMin,
                                          kSensitivityMax, 1, FWidgets.seSensitivityUpDown);
    FWidgets.Label4 =
        Make(L"STATIC", L"Delay level (ms):", SS_RIGHT, kX + 136, kY + 64, 89, 13, IdLabel);
    FWidgets.seDelay_Level = MakeSpinEdit(kX + 235, kY + 64, IdDelay, kDelayMin, kDelayMax,
                                          kDelayStep, FWidgets.seDelayLevelUpDown);
}

// A read-only edit with up-down arrows: the value changes only by the arrows (or the Up and
// Down keys), by `step`, within lo..hi.
HWND TMainWindowWin32::Impl::MakeSpinEdit(int left, int top, int id, int lo, int hi, int step,
                                          HWND& upDown) {
    HWND edit = Make(L"EDIT", L"", ES_LEFT | ES_READONLY | ES_NUMBER | WS_TABSTOP, left, top, 54,
                     22, id, WS_EX_CLIENTEDGE);
    upDown =
        Make(UPDOWN_CLASSW, L"", UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS | UDS_NOTHOUSANDS,
             0, 0, 0, 0, id + 1);
    ::SendMessageW(upDown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
    FLayout.KeepUpDown(upDown, edit);
    ::SendMessageW(upDown, UDM_SETRANGE32, static_cast<WPARAM>(lo), static_cast<LPARAM>(hi));
    UDACCEL accel{0, static_cast<UINT>(step)};
    ::SendMessageW(upDown, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
    return edit;
}

// The hover hint, also while the control is disabled: then the mouse reaches the window
// instead, so the hint is tied to the control's rectangle in the window as well.
void TMainWindowWin32::Impl::AddHint(HWND control, const wchar_t* text) {
    if (!FWidgets.Hint)
        FWidgets.Hint =
            ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, FWindow,
                              nullptr, ::GetModuleHandleW(nullptr), nullptr);
    TOOLINFOW onControl{};
    onControl.cbSize = sizeof onControl;
    onControl.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    onControl.hwnd = FWindow;
    onControl.uId = reinterpret_cast<UINT_PTR>(control);
    onControl.lpszText = const_cast<wchar_t*>(text);
    ::SendMessageW(FWidgets.Hint, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&onControl));

    TOOLINFOW onWindow = onControl;
    onWindow.uFlags = TTF_SUBCLASS;
    onWindow.uId = static_cast<UINT_PTR>(::GetDlgCtrlID(control));
    ::GetWindowRect(control, &onWindow.rect);
    ::MapWindowPoints(nullptr, FWindow, reinterpret_cast<POINT*>(&onWindow.rect), 2);
    ::SendMessageW(FWidgets.Hint, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&onWindow));
    FLayout.KeepHint(control);
}

}  // namespace brelvia
