/*
 * Converts layout pixels, system metrics and client sizes to a given DPI. User32Call looks up each
 * per-monitor call by name at every use, and a null result sends the caller to a system-wide
 * calculation instead.
 */
#include "tray/dpi_win32.h"

#include <windows.h>

namespace brelvia {

namespace {

using TGetDpiForWindow = UINT(WINAPI*)(HWND);
using TGetSystemMetricsForDpi = int(WINAPI*)(int, UINT);
using TAdjustWindowRectExForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

// A call of user32 that older systems lack: nullptr there.
template <typename TCall>
TCall User32Call(const char* name) {
    HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    if (!user32) return nullptr;
    return reinterpret_cast<TCall>(reinterpret_cast<void*>(::GetProcAddress(user32, name)));
}

int SystemDpi() {
    HDC screen = ::GetDC(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : kDesignDpi;
    if (screen) ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : kDesignDpi;
}

}  // namespace

// MulDiv multiplies in 64 bits before it divides and rounds: 15 pixels at 120 DPI are 18.75, so
// 19.
int ForDpi(int pixels, int dpi) {
    return ::MulDiv(pixels, dpi, kDesignDpi);
}

int WindowDpi(void* window) {
    const auto forWindow = User32Call<TGetDpiForWindow>("GetDpiForWindow");
    // GetDpiForWindow returns 0 for an invalid window, so that case and a missing call both end at
    // SystemDpi.
    const UINT dpi = forWindow ? forWindow(static_cast<HWND>(window)) : 0;
    return dpi ? static_cast<int>(dpi) : SystemDpi();
}

int MetricForDpi(int index, int dpi) {
    const auto forDpi = User32Call<TGetSystemMetricsForDpi>("GetSystemMetricsForDpi");
    if (forDpi) return forDpi(index, static_cast<UINT>(dpi));
    // GetSystemMetrics answers for the system's DPI, hence that divisor: 16 at a system DPI of 96
    // becomes 24 for 144.
    return ::MulDiv(::GetSystemMetrics(index), dpi, SystemDpi());
}

void OuterSizeForDpi(int clientWidth, int clientHeight, unsigned long style, unsigned long exStyle,
                     int dpi, int& width, int& height) {
    RECT r{0, 0, clientWidth, clientHeight};
    const auto forDpi = User32Call<TAdjustWindowRectExForDpi>("AdjustWindowRectExForDpi");
    // Without it, the system's frame: there every monitor has the system's DPI.
    if (!forDpi || !forDpi(&r, style, FALSE, exStyle, static_cast<UINT>(dpi)))
        ::AdjustWindowRectEx(&r, style, FALSE, exStyle);
    // The frame grows outwards from the client area, so left and top are usually negative and must
    // be subtracted.
    width = r.right - r.left;
    height = r.bottom - r.top;
}

}  // namespace brelvia
