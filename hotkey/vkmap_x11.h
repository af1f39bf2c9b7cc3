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

// The virtual key of an XKB key name ("FK13" .. "FK24": the function keys past F12, wherever
// the layout gives them a keysym of their own such as XF86Tools), 0 for any other name.
int VkOfKeyName(const char* name);

// The physical mouse button (1 left, 2 middle, 3 right, 8 and 9 the side buttons) of a virtual
// key, 0 for a key.
int VkMouseButton(int vk);

}  // namespace brelvia
