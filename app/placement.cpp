#include "app/placement.h"

#include <algorithm>
#include <cstdint>

namespace brelvia {

namespace {

// Length of the overlap of [a0, a1) and [b0, b1); 64 bits, since a stored corner may be anything
// a 32-bit integer holds and adding the window's size to it must not overflow.
int64_t Overlap(int64_t a0, int64_t a1, int64_t b0, int64_t b1) {
    return std::max<int64_t>(0, std::min(a1, b1) - std::max(a0, b0));
}

bool HoldsGrip(const TScreenRect& s, int64_t left, int64_t top, int width, int titleHeight) {
    const int64_t across = Overlap(left, left + width, s.left, s.right);
    const int64_t down = Overlap(top, top + titleHeight, s.top, s.bottom);
    return across >= std::min(kGripWidth, width) && 2 * down >= titleHeight && down > 0;
}

}  // namespace

TWindowPos ReachablePosition(int left, int top, int width, int height, int titleHeight,
                             const std::vector<TScreenRect>& screens) {
    if (screens.empty()) return {left, top};
    for (const TScreenRect& s : screens)
        if (HoldsGrip(s, left, top, width, titleHeight)) return {left, top};
    const TScreenRect& p = screens.front();
    const int64_t x = int64_t{p.left} + (int64_t{p.right} - p.left - width) / 2;
    const int64_t y = int64_t{p.top} + (int64_t{p.bottom} - p.top - height) / 2;
    return {static_cast<int>(x), static_cast<int>(std::max<int64_t>(y, p.top))};
}

}  // namespace brelvia
