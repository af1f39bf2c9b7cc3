// The on-air indicator's accessible name in each state, the same on both front-ends: a screen
// reader hears the line's state in it.
#pragma once

namespace brelvia {

inline constexpr const char* kIndicatorReleased = "On AIR indicator: released";
inline constexpr const char* kIndicatorOnAir = "On AIR indicator: on air";
// What a screen reader says when the state changes: the state in the window's words.
inline constexpr const char* kSaidOnAir = "On AIR";
inline constexpr const char* kSaidReleased = "Released";

}  // namespace brelvia
