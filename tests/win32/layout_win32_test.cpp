// The main window's labels beside their neighbours, laid out at each DPI: the fonts' heights
// round apart from the scaled rectangles, so a label's text may come out wider than its
// rectangle, and the static control would cut it ("Hot Key:" losing its colon at 192 dpi).
#include "app/layout_win32.h"

#include "tray/dpi_win32.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace brelvia {
namespace {

struct TBox {
    int left, top, width, height;
};

// A label of the main window, where it has it (pixels at 96 dpi), and a control in its row on
// the side it may grow to (the delay's row has none there: a stand-in).
struct TRow {
    const wchar_t* text;
    DWORD align;
    TBox label, neighbour;
};
const TRow kRows[] = {
    {L"Port:", SS_LEFTNOWORDWRAP, {8, 8, 33, 13}, {40, 8, 89, 21}},
    {L"Hot Key:", SS_LEFTNOWORDWRAP, {8, 40, 41, 13}, {56, 40, 137, 21}},
    {L"Sensitivity (%):", SS_RIGHT, {152, 104, 81, 13}, {16, 104, 89, 17}},
    {L"Delay level (ms):", SS_RIGHT, {144, 152, 89, 13}, {16, 152, 60, 17}},
};

class TWindow {
public:
    TWindow()
        : FWindow(::CreateWindowExW(0, L"STATIC", L"layout test", WS_OVERLAPPEDWINDOW, 0, 0, 900,
                                    700, nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr)) {}
    ~TWindow() { ::DestroyWindow(FWindow); }
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;
    HWND Make(TLayoutWin32& layout, const wchar_t* cls, const wchar_t* text, DWORD style,
              const TBox& b) const {
        const RECT r = layout.Scaled(b.left, b.top, b.width, b.height);
        HWND w = ::CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, r.left, r.top,
                                   r.right - r.left, r.bottom - r.top, FWindow, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr);
        layout.Keep(w, b.left, b.top, b.width, b.height);
        ::SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(layout.Font(false)), FALSE);
        return w;
    }
    HWND Handle() const { return FWindow; }

private:
    HWND FWindow;
};

RECT InParent(HWND control) {
    RECT r{};
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The text's width in the font the control draws it with.
int TextWidth(HWND control) {
    wchar_t text[256] = L"";
    const int length = ::GetWindowTextW(control, text, 256);
    HDC dc = ::GetDC(control);
    HGDIOBJ old =
        ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    ::GetTextExtentPoint32W(dc, text, length, &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(control, dc);
    return size.cx;
}

// Beside: no farther over its neighbour than the stored layout has it ("Port:" touches its
// drop-down by a pixel).
void ExpectWholeAndBeside(const TLayoutWin32& layout, const TRow& row, HWND label, HWND neighbour) {
    const RECT l = InParent(label), n = InParent(neighbour);
    const TBox& b = row.label;
    const RECT stored = layout.Scaled(b.left, b.top, b.width, b.height);
    RECT client{};
    ::GetClientRect(label, &client);
    EXPECT_LE(TextWidth(label), client.right) << "the text is cut";
    if (row.align == SS_RIGHT)
        EXPECT_GE(l.left, std::min(n.right, stored.left)) << "over its neighbour";
    else
        EXPECT_LE(l.right, std::max(n.left, stored.right)) << "over its neighbour";
}

TEST(LayoutTexts, EachLabelShowsItsWholeTextAtEachDpiAndStaysBesideItsNeighbour) {
    for (const int dpi : {96, 120, 144, 192}) {
        for (const TRow& row : kRows) {
            SCOPED_TRACE(std::to_string(dpi) + " dpi, " +
                         std::string(row.text, row.text + std::wcslen(row.text)));
            const TWindow window;
            TLayoutWin32 layout;
            layout.SetDpi(dpi);
            HWND label = window.Make(layout, L"STATIC", row.text, row.align, row.label);
            HWND neighbour = window.Make(layout, L"BUTTON", L"", BS_AUTOCHECKBOX, row.neighbour);
            layout.FitTexts();
            if (dpi == kDesignDpi) {  // the stored layout, pixel for pixel
                const RECT r = InParent(label);
                EXPECT_EQ(r.left, row.label.left);
                EXPECT_EQ(r.right - r.left, row.label.width);
            } else {
                ExpectWholeAndBeside(layout, row, label, neighbour);
            }
            // Moved to a monitor of 192 dpi, from any.
            layout.Rescale(window.Handle(), nullptr, 192, RECT{0, 0, 1200, 900});
            ExpectWholeAndBeside(layout, row, label, neighbour);
        }
    }
}

// Where the neighbour leaves no room, the label stays off it, whatever it shows.
TEST(LayoutTexts, ALabelWithNoRoomBesideItIsNotWidenedOverItsNeighbour) {
    const TWindow window;
    TLayoutWin32 layout;
    layout.SetDpi(192);
    HWND label = window.Make(layout, L"STATIC", L"Hot Key:", SS_LEFTNOWORDWRAP, {8, 40, 30, 13});
    HWND neighbour = window.Make(layout, L"BUTTON", L"", BS_AUTOCHECKBOX, {38, 40, 100, 21});
    layout.FitTexts();
    EXPECT_EQ(InParent(label).right, InParent(neighbour).left);
}

}  // namespace
}  // namespace brelvia
