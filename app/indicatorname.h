// The on-air indicator's accessible name in each state, the same on both front-ends: a screen
// reader hears the line's state in it, in the operator's language.
#pragma once

#include "core/messages.h"

namespace brelvia {

using msg::kIndicatorOnAir;
using msg::kIndicatorReleased;
// What a screen reader says when the state changes: the state in the window's words.
inline constexpr const char* kSaidOnAir = "On AIR";
inline constexpr const char* kSaidReleased = "Released";

}  // namespace brelvia
