// The hot key choices: the selector's texts and the virtual-key code of each row.
#pragma once

#include <array>
#include <cstdint>

namespace brelvia {

inline constexpr int kHotKeyCount = 84;
// The rows older files know; the mouse side buttons and F13-F24 come after them.
inline constexpr int kFirstAppendedHotKey = 70;
inline constexpr int kFirstRunHotKey = 13;  // "ESC key"

extern const std::array<const char*, kHotKeyCount> HotKeyNames;
extern const std::array<uint8_t, kHotKeyCount> HotKeyCodes;

}  // namespace brelvia
