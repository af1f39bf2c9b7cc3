// Where the main window comes up: at its stored position when an operator can reach it there,
// otherwise in the middle of the primary screen.
#pragma once

#include <vector>

namespace brelvia {

// A rectangle in screen pixels; right and bottom lie just outside it.
struct TScreenRect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct TWindowPos {
    int left = 0, top = 0;
    bool operator==(const TWindowPos&) const = default;
};

// How much of the title bar must lie on one screen for the window to count as reachable: a
// piece wide enough to grab and at least half its height.
inline constexpr int kGripWidth = 40;

// The window's top-left corner. `screens` are the usable areas of the screens (on Windows the
// monitors' work areas), the primary one first; `width` and `height` the window's outer size,
// `titleHeight` the height of its title bar. The stored corner is kept when some screen holds a
// grip of the title bar; otherwise the window is centred on the primary screen, its title bar
// never above that screen's top. Without screens the stored corner stands.
TWindowPos ReachablePosition(int left, int top, int width, int height, int titleHeight,
                             const std::vector<TScreenRect>& screens);

}  // namespace brelvia
