#include "app/layout_win32.h"

#include <commctrl.h>

#include <algorithm>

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

bool IsLabel(HWND control) {
    wchar_t cls[16] = L"";
    ::GetClassNameW(control, cls, 16);
    return ::lstrcmpiW(cls, L"Static") == 0;
}

int TextWidth(HWND control, HFONT font) {
    wchar_t text[256] = L"";
    const int length = ::GetWindowTextW(control, text, 256);
    HDC dc = ::GetDC(control);
    if (!dc) return 0;
    HGDIOBJ old = ::SelectObject(dc, font);
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text, length, &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(control, dc);
    return size.cx;
}

// `control`'s rectangle in its parent's client coordinates.
RECT InParent(HWND control) {
    RECT r{};
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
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

// At 96 dpi the stored layout stands as it is.
void TLayoutWin32::FitTexts() const {
    if (FDpi == kDesignDpi) return;
    for (const TPlaced& p : FPlaced)
        if (IsLabel(p.control)) Fit(p);
}

// A centred label has no side to grow to; it is left as it is.
void TLayoutWin32::Fit(const TPlaced& label) const {
    const LONG align = ::GetWindowLongW(label.control, GWL_STYLE) & SS_TYPEMASK;
    if (align == SS_CENTER) return;
    RECT r = InParent(label.control);
    const LONG missing = TextWidth(label.control, Font(label.bold)) - (r.right - r.left);
    if (missing <= 0) return;
    const bool toLeft = align == SS_RIGHT;
    const LONG room = Room(label.control, r, toLeft);
    if (toLeft)
        r.left = std::max(room, r.left - missing);
    else
        r.right = std::min(room, r.right + missing);
    ::SetWindowPos(label.control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

// How far the label at `r` may grow to that side: up to the nearest control reaching beyond it
// in its row (one that the stored layout already lets it touch stays where it is), or to the
// edge of the window.
LONG TLayoutWin32::Room(HWND label, const RECT& r, bool toLeft) const {
    RECT client{};
    ::GetClientRect(::GetParent(label), &client);
    LONG room = toLeft ? 0 : client.right;
    for (const TPlaced& p : FPlaced) {
        const RECT o = InParent(p.control);
        if (p.control == label || o.top >= r.bottom || o.bottom <= r.top) continue;
        if (toLeft && o.left < r.left && o.right < r.right)
            room = std::max(room, std::min(o.right, r.left));
        if (!toLeft && o.right > r.right && o.left > r.left)
            room = std::min(room, std::max(o.left, r.right));
    }
    return room;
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
    FitTexts();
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
