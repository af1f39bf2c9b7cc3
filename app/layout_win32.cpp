#include "app/layout_win32.h"

#include <commctrl.h>

#include "tray/dpi_win32.h"

namespace brelvia {

namespace {

// The stored layout's fonts: Tahoma of 11 pixels, and of 13 in bold (On AIR, Push to talk).
constexpr int kFontPixels = 11, kBoldFontPixels = 13;

HFONT UiFont(int pixels, bool bold) {
    return ::CreateFontW(-pixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                         DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                         DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
}

void Delete(HFONT& font) {
    if (font) ::DeleteObject(font);
    font = nullptr;
}

}  // namespace

TLayoutWin32::~TLayoutWin32() {
    Delete(FFont);
    Delete(FBoldFont);
}

void TLayoutWin32::SetDpi(int dpi) {
    FDpi = dpi;
    Delete(FFont);
    Delete(FBoldFont);
    // Rounded down: a text grows a little faster than its font's height, and the controls only
    // as fast, so a font rounded up would cut the texts that fill their controls at 96 dpi.
    FFont = UiFont(kFontPixels * dpi / kDesignDpi, false);
    FBoldFont = UiFont(kBoldFontPixels * dpi / kDesignDpi, true);
}

// The edges are scaled, not the sizes: controls that meet in the stored layout still meet.
RECT TLayoutWin32::Scaled(int left, int top, int width, int height) const {
    return {ForDpi(left, FDpi), ForDpi(top, FDpi), ForDpi(left + width, FDpi),
            ForDpi(top + height, FDpi)};
}

void TLayoutWin32::Keep(HWND control, int left, int top, int width, int height) {
    if (width > 0 && height > 0) FPlaced.push_back({control, left, top, width, height, false});
}

void TLayoutWin32::SetBold(HWND control) {
    for (TPlaced& p : FPlaced)
        if (p.control == control) p.bold = true;
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(FBoldFont), FALSE);
}

void TLayoutWin32::KeepUpDown(HWND upDown, HWND buddy) {
    RECT r{};
    ::GetWindowRect(upDown, &r);
    FSpins.push_back({upDown, buddy, r.right - r.left});
    if (FDpi != kDesignDpi) Bind(FSpins.back());
}

void TLayoutWin32::Place(const TPlaced& p) const {
    const RECT r = Scaled(p.left, p.top, p.width, p.height);
    ::SetWindowPos(p.control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    ::SendMessageW(p.control, WM_SETFONT, reinterpret_cast<WPARAM>(Font(p.bold)), TRUE);
}

// The buddy back at its whole width first: binding narrows it by the up-down's width.
void TLayoutWin32::Bind(const TSpin& spin) const {
    for (const TPlaced& p : FPlaced)
        if (p.control == spin.buddy) Place(p);
    RECT r{};
    ::GetWindowRect(spin.upDown, &r);
    ::SetWindowPos(spin.upDown, nullptr, 0, 0, ForDpi(spin.width, FDpi), r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    ::SendMessageW(spin.upDown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(spin.buddy), 0);
}

SIZE TLayoutWin32::WindowSize(int width, int height, DWORD style, DWORD exStyle) const {
    int frameWidth = 0, frameHeight = 0;
    OuterSizeForDpi(0, 0, style, exStyle, kDesignDpi, frameWidth, frameHeight);
    int outerWidth = width, outerHeight = height;
    OuterSizeForDpi(ForDpi(width - frameWidth, FDpi), ForDpi(height - frameHeight, FDpi), style,
                    exStyle, FDpi, outerWidth, outerHeight);
    return {outerWidth, outerHeight};
}

void TLayoutWin32::Rescale(HWND window, HWND hint, int dpi, const RECT& suggested) {
    // The old fonts stay until every control has its new one.
    const HFONT oldFont = FFont, oldBold = FBoldFont;
    FFont = FBoldFont = nullptr;
    SetDpi(dpi);
    for (const TPlaced& p : FPlaced) Place(p);
    for (const TSpin& spin : FSpins) Bind(spin);
    if (oldFont) ::DeleteObject(oldFont);
    if (oldBold) ::DeleteObject(oldBold);
    for (HWND control : FHinted) {
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = window;
        tool.uId = static_cast<UINT_PTR>(::GetDlgCtrlID(control));
        ::GetWindowRect(control, &tool.rect);
        ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&tool.rect), 2);
        ::SendMessageW(hint, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    ::SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                   suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace brelvia
