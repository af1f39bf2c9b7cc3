// The dots per inch a window is shown at. The calls that tell each monitor's own DPI (Windows 10
// on) are looked up at run time: where they are absent the system's DPI stands for every
// monitor, and the program still starts.
#pragma once

namespace brelvia {

// The DPI at which the stored layout's pixels are meant.
inline constexpr int kDesignDpi = 96;

// `pixels` of the stored layout at `dpi`, rounded to the nearest pixel.
int ForDpi(int pixels, int dpi);
// The DPI of the monitor that `window` (an HWND) is on.
int WindowDpi(void* window);
// The system metric `index` (SM_CXSMICON, ...) at `dpi`.
int MetricForDpi(int index, int dpi);
// The outer size, `width` x `height`, of a window of `style` and `exStyle` (no menu) whose
// client area is `clientWidth` x `clientHeight` at `dpi`.
void OuterSizeForDpi(int clientWidth, int clientHeight, unsigned long style, unsigned long exStyle,
                     int dpi, int& width, int& height);

}  // namespace brelvia
