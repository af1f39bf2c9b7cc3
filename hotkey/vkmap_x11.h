// Which X keysyms a Windows virtual-key code means on a PC keyboard, and under which lock or
// modifier state. Mouse buttons are not in this table: they have their own physical numbers.
#pragma once

#include <cstdint>
#include <span>

namespace brelvia {

// When a key carrying the keysym counts as the virtual key.
enum class TKeyCond : uint8_t {
    Plain,
    NumLockOn,   // keypad digits and decimal point
    NumLockOff,  // keypad navigation keys standing in for the grey ones
    Control,     // Break is Control+Pause
};

struct TVkKeysym {
    uint8_t vk;
    unsigned long keysym;
    TKeyCond cond;
};

// Every (virtual key, keysym) pair; a virtual key may have several rows.
std::span<const TVkKeysym> VkKeysyms();

// The physical mouse button (1 left, 2 middle, 3 right) of a virtual key, 0 for a key.
int VkMouseButton(int vk);

}  // namespace brelvia
