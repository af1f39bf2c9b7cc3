// What the end-to-end scripts ask of the windows inside wine, where xdotool sees only X windows:
//   wintool state TITLE       prints "visible=V iconic=I taskbar=T" for the top-level window
//                             captioned TITLE (T: whether the taskbar shows a button for it)
//   wintool minimize TITLE    posts the system menu's Minimize (SC_MINIMIZE) to it
//   wintool enabled TITLE     prints "enabled=E": whether it takes input (no modal box over it)
//   wintool endsession TITLE  sends the log-off pair, WM_QUERYENDSESSION then WM_ENDSESSION,
//                             and prints the answer to the query as "query=N"
//   wintool rect TITLE        prints the window's rectangle and its monitor's work area as
//                             "L T R B WL WT WR WB"
//   wintool close TITLE       posts WM_CLOSE to it, as its close box does
//   wintool answer TITLE      answers the message box captioned TITLE as its OK button does
//   wintool text TITLE        prints the text of the message box captioned TITLE, in UTF-8
//   wintool devicechange TITLE  sends it WM_DEVICECHANGE (DBT_DEVNODES_CHANGED) and prints
//                             "answer=N", or "answer=none" when it is not handled within 10 s
//                             (a modal box in the handler, for one)
//   wintool balloons TITLE    prints "balloons=N": the balloon tips on screen (the tray icons'
//                             messages), whoever shows them
//   wintool kill TITLE        ends the window's process at once (TerminateProcess), as a crash
//                             or the task manager's "End task" does
//   wintool children TITLE    prints "CLASS|TEXT" for each child window in z-order, the order
//                             in which a screen reader looks for the static label of a control
//   wintool responds TITLE    prints "responds=1" when the window's thread handles a message
//                             within 10 s, "responds=0" when it is busy or hung
//   wintool names TITLE       prints "CLASS|NAME|VALUE" for each child window in z-order, as a
//                             screen reader gets them (oleacc: the client object's accName and
//                             accValue; "(none)" where it has none)
//   wintool focus TITLE       prints the text of the control that has the keyboard focus in
//                             the window's thread, "none" when none has it
//   wintool away TITLE        takes the foreground from the window with a window of its own
//                             and gives it back, as an operator switching to another program
//                             and back does
//   wintool pressaway TITLE IN [N]  takes the foreground from the window with a window of its
//                             own, then presses IN there through the system's input queue: a
//                             virtual-key code (N key-downs, then its key-up, as `key` does) or
//                             x1 or x2, a mouse side button (pressed and released). Prints
//                             "sent=US", the steady clock's time of the first press in
//                             microseconds, and gives the foreground back
//   wintool key TITLE VK [N]  brings the window to the foreground and types key VK (a decimal
//                             virtual-key code) as the keyboard does: N key-downs (a key held
//                             long enough to repeat N - 1 times; 1 if not given), then its
//                             key-up, all through the system's input queue
//   wintool layout TITLE      prints the window's layout at its DPI: "dpi=D", "window=W H",
//                             "client=W H", "title=T room=R" (its caption's width in the
//                             caption font for the DPI, and the title bar's room for it beside
//                             the icon and the three buttons), then "child ID CLASS L T R B" for
//                             each child window in client coordinates
//   wintool dpichanged TITLE DPI  sends it WM_DPICHANGED for DPI, as a move to a monitor of
//                             that DPI does, with the rectangle the system suggests (the same
//                             corner, the client area scaled, the frame for the DPI)
//   wintool starts N EXE TITLE BOX  starts EXE N times in a row, each time answering its
//                             start-up box captioned BOX, waiting (bounded) until its window
//                             captioned TITLE shows with a taskbar button, then closing it; even
//                             starts come while the copy before is still ending. Prints one
//                             line per lost start and "starts=K lost=L"; exit status 1 when
//                             any was lost
// Exit status: 0 done, 1 no such window, 2 wrong use.
#include <windows.h>
#include <oleacc.h>

#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>

namespace {

HWND Find(const wchar_t* title) {
    return ::FindWindowW(nullptr, title);
}

// Wine's taskbar makes one child button per shown window, with the window as its control id.
bool HasTaskbarButton(HWND window) {
    HWND tray = ::FindWindowW(L"Shell_TrayWnd", nullptr);
    if (!tray) return false;
    for (HWND b = ::GetWindow(tray, GW_CHILD); b; b = ::GetWindow(b, GW_HWNDNEXT)) {
        if (::GetDlgCtrlID(b) == static_cast<int>(reinterpret_cast<INT_PTR>(window)) &&
            ::IsWindowVisible(b))
            return true;
    }
    return false;
}

int State(HWND w) {
    std::printf("visible=%d iconic=%d taskbar=%d\n", ::IsWindowVisible(w) ? 1 : 0,
                ::IsIconic(w) ? 1 : 0, HasTaskbarButton(w) ? 1 : 0);
    return 0;
}

int Rect(HWND w) {
    RECT r{};
    ::GetWindowRect(w, &r);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ::GetMonitorInfoW(::MonitorFromWindow(w, MONITOR_DEFAULTTOPRIMARY), &info);
    const RECT& a = info.rcWork;
    std::printf("%ld %ld %ld %ld %ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom, a.left,
                a.top, a.right, a.bottom);
    return 0;
}

int DeviceChange(HWND w) {
    constexpr WPARAM kDevNodesChanged = 0x0007;  // DBT_DEVNODES_CHANGED
    DWORD_PTR answer = 0;
    if (::SendMessageTimeoutW(w, WM_DEVICECHANGE, kDevNodesChanged, 0, SMTO_NORMAL, 10000, &answer))
        std::printf("answer=%d\n", static_cast<int>(answer));
    else
        std::printf("answer=none\n");
    return 0;
}

int EndSession(HWND w) {
    DWORD_PTR answer = 0;
    ::SendMessageTimeoutW(w, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 10000, &answer);
    std::printf("query=%d\n", static_cast<int>(answer));
    std::fflush(stdout);
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutW(w, WM_ENDSESSION, answer ? TRUE : FALSE, ENDSESSION_LOGOFF, SMTO_NORMAL,
                          10000, &ignored);
    return 0;
}

BOOL CALLBACK CountBalloon(HWND w, LPARAM count) {
    wchar_t cls[64] = {};
    ::GetClassNameW(w, cls, 64);
    constexpr LONG_PTR kBalloonStyle = 0x40;  // TTS_BALLOON
    if (std::wcscmp(cls, L"tooltips_class32") == 0 && ::IsWindowVisible(w) &&
        (::GetWindowLongPtrW(w, GWL_STYLE) & kBalloonStyle))
        ++*reinterpret_cast<int*>(count);
    return TRUE;
}

int Balloons() {
    int count = 0;
    ::EnumWindows(&CountBalloon, reinterpret_cast<LPARAM>(&count));
    std::printf("balloons=%d\n", count);
    return 0;
}

// The window's text in UTF-8.
void PrintText(HWND child) {
    wchar_t text[256] = L"";
    ::GetWindowTextW(child, text, 256);
    char utf8[512] = "";
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
    std::printf("%s\n", utf8);
}

// "CLASS|" and then what `print` prints of it, for each child window in z-order.
int EachChild(HWND w, void (*print)(HWND)) {
    for (HWND c = ::GetWindow(w, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        char cls[64] = "";
        ::GetClassNameA(c, cls, sizeof cls);
        std::printf("%s|", cls);
        print(c);
    }
    std::fflush(stdout);
    return 0;
}

void PrintBstr(HRESULT got, BSTR text) {
    char utf8[1024] = "(none)";
    if (got == S_OK && text)
        ::WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
    std::printf("%s", utf8);
    if (text) ::SysFreeString(text);
}

// The accessible name and value of a window's client object, in UTF-8.
void PrintAccessible(HWND w) {
    IAccessible* acc = nullptr;
    VARIANT self;
    ::VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    if (FAILED(::AccessibleObjectFromWindow(w, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                            reinterpret_cast<void**>(&acc))) ||
        !acc) {
        std::printf("(none)|(none)\n");
        return;
    }
    BSTR name = nullptr, value = nullptr;
    // Each asked before its text is printed.
    const HRESULT named = acc->get_accName(self, &name);
    PrintBstr(named, name);
    std::printf("|");
    const HRESULT valued = acc->get_accValue(self, &value);
    PrintBstr(valued, value);
    std::printf("\n");
    acc->Release();
}

int Names(HWND w) {
    ::CoInitialize(nullptr);
    EachChild(w, &PrintAccessible);
    ::CoUninitialize();
    return 0;
}

HWND FocusOf(HWND w) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(w, nullptr), &info)) return nullptr;
    return info.hwndFocus;
}

int Focus(HWND w) {
    HWND focus = FocusOf(w);
    if (focus)
        PrintText(focus);
    else
        std::printf("none\n");
    return 0;
}

void SendKey(WORD vk, bool down) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    ::SendInput(1, &in, sizeof in);
}

// The keys go to the foreground window's focus, so the window is made the foreground first and
// the keys wait until it is (up to 5 s): a key sent before would reach the window it leaves.
int Key(HWND w, int vk, int downs) {
    ::SetForegroundWindow(w);
    for (int i = 0; i < 50 && (::GetForegroundWindow() != w || !FocusOf(w)); ++i) ::Sleep(100);
    if (::GetForegroundWindow() != w) return 1;
    for (int i = 0; i < downs; ++i) {
        SendKey(static_cast<WORD>(vk), true);
        ::Sleep(50);
    }
    SendKey(static_cast<WORD>(vk), false);
    return 0;
}

void Pump(DWORD ms) {
    const DWORD end = ::GetTickCount() + ms;
    while (static_cast<LONG>(end - ::GetTickCount()) > 0) {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
        ::Sleep(20);
    }
}

bool ForegroundWithin(HWND w, DWORD ms) {
    for (DWORD waited = 0; ::GetForegroundWindow() != w && waited < ms; waited += 100) Pump(100);
    return ::GetForegroundWindow() == w;
}

int Away(HWND w) {
    HWND other = ::CreateWindowExW(0, L"STATIC", L"wintool", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                   200, 100, nullptr, nullptr, nullptr, nullptr);
    if (!other) return 1;
    ::SetForegroundWindow(other);
    const bool left = ForegroundWithin(other, 5000);
    ::SetForegroundWindow(w);
    const bool back = ForegroundWithin(w, 5000);
    ::DestroyWindow(other);
    return left && back ? 0 : 1;
}

void SendSideButton(DWORD which, bool down) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.mouseData = which;
    in.mi.dwFlags = down ? MOUSEEVENTF_XDOWN : MOUSEEVENTF_XUP;
    ::SendInput(1, &in, sizeof in);
}

// The recording port's clock (BRELVIA_COMM_TIMES).
long long NowUs() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::microseconds>(now).count();
}

int PressAway(HWND w, const wchar_t* what, int downs) {
    HWND other = ::CreateWindowExW(0, L"STATIC", L"wintool", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                   200, 100, nullptr, nullptr, nullptr, nullptr);
    if (!other) return 1;
    ::SetForegroundWindow(other);
    if (!ForegroundWithin(other, 5000)) return 1;
    const bool x1 = std::wcscmp(what, L"x1") == 0, x2 = std::wcscmp(what, L"x2") == 0;
    const long long sent = NowUs();
    if (x1 || x2) {
        SendSideButton(x1 ? XBUTTON1 : XBUTTON2, true);
        SendSideButton(x1 ? XBUTTON1 : XBUTTON2, false);
    } else {
        const auto vk = static_cast<WORD>(std::wcstol(what, nullptr, 10));
        for (int i = 0; i < downs; ++i) {
            SendKey(vk, true);
            Pump(50);
        }
        SendKey(vk, false);
    }
    std::printf("sent=%lld\n", sent);
    Pump(100);
    ::SetForegroundWindow(w);
    ForegroundWithin(w, 5000);
    ::DestroyWindow(other);
    return 0;
}

int Layout(HWND w) {
    const UINT dpi = ::GetDpiForWindow(w);
    RECT outer{}, client{};
    ::GetWindowRect(w, &outer);
    ::GetClientRect(w, &client);
    std::printf("dpi=%u\nwindow=%ld %ld\nclient=%ld %ld\n", dpi, outer.right - outer.left,
                outer.bottom - outer.top, client.right, client.bottom);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    ::SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi);
    HFONT font = ::CreateFontIndirectW(&metrics.lfCaptionFont);
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, font);
    wchar_t caption[256] = L"";
    const int length = ::GetWindowTextW(w, caption, 256);
    SIZE text{};
    ::GetTextExtentPoint32W(dc, caption, length, &text);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    ::DeleteObject(font);
    const int room = (outer.right - outer.left) -
                     2 * ::GetSystemMetricsForDpi(SM_CXFIXEDFRAME, dpi) -
                     4 * ::GetSystemMetricsForDpi(SM_CXSIZE, dpi);
    std::printf("title=%ld room=%d\n", text.cx, room);
    for (HWND c = ::GetWindow(w, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        RECT r{};
        ::GetWindowRect(c, &r);
        ::MapWindowPoints(nullptr, w, reinterpret_cast<POINT*>(&r), 2);
        char cls[64] = "";
        ::GetClassNameA(c, cls, sizeof cls);
        std::printf("child %d %s %ld %ld %ld %ld\n", ::GetDlgCtrlID(c), cls, r.left, r.top, r.right,
                    r.bottom);
    }
    std::fflush(stdout);
    return 0;
}

// The message's rectangle is handed over in the window's own process: a pointer of this one
// would mean nothing there.
bool SendDpiChanged(HWND w, UINT dpi, const RECT& suggested) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(w, &pid);
    HANDLE process = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, pid);
    if (!process) return false;
    void* there = ::VirtualAllocEx(process, nullptr, sizeof suggested, MEM_COMMIT, PAGE_READWRITE);
    const bool sent =
        there && ::WriteProcessMemory(process, there, &suggested, sizeof suggested, nullptr) &&
        ::SendMessageW(w, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(there)) ==
            0;
    if (there) ::VirtualFreeEx(process, there, 0, MEM_RELEASE);
    ::CloseHandle(process);
    return sent;
}

int DpiChanged(HWND w, UINT dpi) {
    const UINT now = ::GetDpiForWindow(w);
    RECT outer{}, client{};
    ::GetWindowRect(w, &outer);
    ::GetClientRect(w, &client);
    RECT suggested{0, 0, ::MulDiv(client.right, static_cast<int>(dpi), static_cast<int>(now)),
                   ::MulDiv(client.bottom, static_cast<int>(dpi), static_cast<int>(now))};
    const auto style = static_cast<DWORD>(::GetWindowLongW(w, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(::GetWindowLongW(w, GWL_EXSTYLE));
    ::AdjustWindowRectExForDpi(&suggested, style, FALSE, exStyle, dpi);
    ::OffsetRect(&suggested, outer.left - suggested.left, outer.top - suggested.top);
    if (!SendDpiChanged(w, dpi, suggested)) return 1;
    std::printf("suggested=%ld %ld\n", suggested.right - suggested.left,
                suggested.bottom - suggested.top);
    return 0;
}

// The window captioned `title`, on screen (not minimized) with its taskbar button.
bool Shown(const wchar_t* title) {
    HWND w = Find(title);
    return w && ::IsWindowVisible(w) && !::IsIconic(w) && HasTaskbarButton(w);
}

// Waits (up to `ms`) until `done` holds, answering the start-up box whenever it shows.
template <typename Done>
bool AnsweringUntil(const wchar_t* box, DWORD ms, Done done) {
    const DWORD start = ::GetTickCount();
    while (!done()) {
        if (::GetTickCount() - start > ms) return false;
        HWND b = ::FindWindowW(L"#32770", box);
        if (b && ::IsWindowVisible(b))
            ::PostMessageW(b, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                           reinterpret_cast<LPARAM>(::GetDlgItem(b, IDOK)));
        ::Sleep(10);
    }
    return true;
}

// One start: what went wrong, or nullptr. `previous` is a copy still ending (or nullptr); it
// must have ended by the time this one's window shows.
const char* OneStart(const wchar_t* exe, const wchar_t* title, const wchar_t* box, HANDLE& previous,
                     HANDLE& process) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::wstring line = L"\"" + std::wstring(exe) + L"\"";
    if (!::CreateProcessW(exe, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return "the program could not be started";
    ::CloseHandle(pi.hThread);
    process = pi.hProcess;
    const auto ended = [&] { return ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0; };
    if (previous) {
        const bool gone = ::WaitForSingleObject(previous, 30000) == WAIT_OBJECT_0;
        ::CloseHandle(previous);
        previous = nullptr;
        if (!gone) return "the copy before did not end within 30 s";
    }
    if (!AnsweringUntil(box, 30000, [&] { return Shown(title) || ended(); }))
        return "no window within 30 s, the program still running";
    if (!Shown(title)) return "the program ended without showing its window";
    ::PostMessageW(Find(title), WM_CLOSE, 0, 0);
    return nullptr;
}

int Starts(int count, const wchar_t* exe, const wchar_t* title, const wchar_t* box) {
    int lost = 0;
    HANDLE previous = nullptr;
    for (int i = 1; i <= count; ++i) {
        HANDLE process = nullptr;
        const char* wrong = OneStart(exe, title, box, previous, process);
        if (wrong) {
            ++lost;
            std::printf("start %d: %s\n", i, wrong);
            std::fflush(stdout);
            if (process) ::TerminateProcess(process, 3);
        }
        // An odd start's copy is left ending as the next start comes; an even one's end is awaited.
        if (process && i % 2 == 0) ::WaitForSingleObject(process, 30000);
        if (process && i % 2 == 0) ::CloseHandle(process);
        previous = process && i % 2 == 1 ? process : nullptr;
    }
    if (previous) ::WaitForSingleObject(previous, 30000);
    std::printf("starts=%d lost=%d\n", count, lost);
    return lost ? 1 : 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Rectangles and metrics as they are on screen, whatever the program's DPI awareness.
    ::SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
    if (argc == 6 && std::wcscmp(argv[1], L"starts") == 0)
        return Starts(static_cast<int>(std::wcstol(argv[2], nullptr, 10)), argv[3], argv[4],
                      argv[5]);
    if (argc < 3) return 2;
    HWND w = Find(argv[2]);
    if (!w) return 1;
    const wchar_t* what = argv[1];
    if (std::wcscmp(what, L"key") == 0 && (argc == 4 || argc == 5)) {
        const int downs = argc == 5 ? static_cast<int>(std::wcstol(argv[4], nullptr, 10)) : 1;
        return Key(w, static_cast<int>(std::wcstol(argv[3], nullptr, 10)), downs);
    }
    if (std::wcscmp(what, L"pressaway") == 0 && (argc == 4 || argc == 5)) {
        const int downs = argc == 5 ? static_cast<int>(std::wcstol(argv[4], nullptr, 10)) : 1;
        return PressAway(w, argv[3], downs);
    }
    if (std::wcscmp(what, L"dpichanged") == 0 && argc == 4)
        return DpiChanged(w, static_cast<UINT>(std::wcstol(argv[3], nullptr, 10)));
    if (argc != 3) return 2;
    if (std::wcscmp(what, L"layout") == 0) return Layout(w);
    if (std::wcscmp(what, L"focus") == 0) return Focus(w);
    if (std::wcscmp(what, L"away") == 0) return Away(w);
    if (std::wcscmp(what, L"state") == 0) return State(w);
    if (std::wcscmp(what, L"minimize") == 0)
        return ::PostMessageW(w, WM_SYSCOMMAND, SC_MINIMIZE, 0) ? 0 : 1;
    if (std::wcscmp(what, L"endsession") == 0) return EndSession(w);
    if (std::wcscmp(what, L"rect") == 0) return Rect(w);
    if (std::wcscmp(what, L"balloons") == 0) return Balloons();
    if (std::wcscmp(what, L"close") == 0) return ::PostMessageW(w, WM_CLOSE, 0, 0) ? 0 : 1;
    if (std::wcscmp(what, L"devicechange") == 0) return DeviceChange(w);
    if (std::wcscmp(what, L"children") == 0) return EachChild(w, &PrintText);
    if (std::wcscmp(what, L"names") == 0) return Names(w);
    if (std::wcscmp(what, L"responds") == 0) {
        DWORD_PTR result = 0;
        const bool answered =
            ::SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &result) != 0;
        std::printf("responds=%d\n", answered ? 1 : 0);
        return 0;
    }
    if (std::wcscmp(what, L"kill") == 0) {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(w, &pid);
        HANDLE process = ::OpenProcess(PROCESS_TERMINATE, FALSE, pid);
        const bool ended = process && ::TerminateProcess(process, 3);
        if (process) ::CloseHandle(process);
        return ended ? 0 : 1;
    }
    if (std::wcscmp(what, L"answer") == 0) {
        // The button itself, not a key: a key sent to a box that is already going would wait in
        // the program's input and could answer the next box.
        HWND ok = ::GetDlgItem(w, IDOK);
        return ok && ::PostMessageW(w, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                                    reinterpret_cast<LPARAM>(ok))
                   ? 0
                   : 1;
    }
    if (std::wcscmp(what, L"text") == 0) {
        // The text of a message box is its static control 0xFFFF.
        wchar_t text[1024] = {};
        ::GetDlgItemTextW(w, 0xFFFF, text, 1024);
        char utf8[4096] = {};
        ::WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
        std::printf("%s\n", utf8);
        return 0;
    }
    if (std::wcscmp(what, L"enabled") == 0) {
        std::printf("enabled=%d\n", ::IsWindowEnabled(w) ? 1 : 0);
        return 0;
    }
    return 2;
}
