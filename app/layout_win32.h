// The main window's controls at the DPI of its monitor. Each control is placed from its
// rectangle in the stored layout (pixels at 96 dpi, client coordinates) and gets the font made
// for that DPI; a move to a monitor of another DPI lays them all out again. At 96 dpi the
// layout is the stored one, pixel for pixel. Included after windows.h (window_win32_impl.h).
#pragma once

#include <windows.h>

#include <vector>

namespace brelvia {

class TLayoutWin32 {
public:
    TLayoutWin32() = default;
    ~TLayoutWin32();
    TLayoutWin32(const TLayoutWin32&) = delete;
    TLayoutWin32& operator=(const TLayoutWin32&) = delete;

    // The DPI laid out for, and the fonts made for it.
    void SetDpi(int dpi);
    int Dpi() const { return FDpi; }
    HFONT Font(bool bold) const { return bold ? FBoldFont : FFont; }
    // A rectangle of the stored layout at the DPI.
    RECT Scaled(int left, int top, int width, int height) const;
    // `control` was made at Scaled(left, top, width, height): kept for the next DPI, with the
    // ordinary font. A control of no size (an up-down) places itself and is not kept.
    void Keep(HWND control, int left, int top, int width, int height);
    // Gives `control` the bold font, now and at the next DPI.
    void SetBold(HWND control);
    // An up-down bound to its buddy: made as wide for the DPI and bound again after a layout.
    void KeepUpDown(HWND upDown, HWND buddy);
    // A control with a hover hint tied to its rectangle in the window (TTF_SUBCLASS by id).
    void KeepHint(HWND control) { FHinted.push_back(control); }
    // Widens each label whose text its font makes wider than its scaled rectangle (the fonts'
    // heights round apart from the rectangles), into the free room beside it: once every
    // control is made, and again at each new DPI.
    void FitTexts() const;
    // The outer size of a window of `style` and `exStyle` whose stored outer size (at 96 dpi)
    // is `width` x `height`: its client area scaled, its frame the system's for the DPI.
    SIZE WindowSize(int width, int height, DWORD style, DWORD exStyle) const;
    // The window is at `dpi` now (WM_DPICHANGED): new fonts, every control placed again, the
    // hints' rectangles moved with them, and the window in the system's `suggested` rectangle.
    void Rescale(HWND window, HWND hint, int dpi, const RECT& suggested);

private:
    struct TPlaced {
        HWND control;
        int left, top, width, height;
        bool bold;
    };
    struct TSpin {
        HWND upDown, buddy;
        int width;  // at 96 dpi
    };
    void Place(const TPlaced& p) const;
    void Bind(const TSpin& spin) const;
    void Fit(const TPlaced& label) const;
    LONG Room(HWND label, const RECT& r, bool toLeft) const;

    std::vector<TPlaced> FPlaced;
    std::vector<TSpin> FSpins;
    std::vector<HWND> FHinted;
    int FDpi = 96;
    HFONT FFont = nullptr, FBoldFont = nullptr;
};

}  // namespace brelvia
