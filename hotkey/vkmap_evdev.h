// Which key and button codes of the kernel's input devices a Windows virtual-key code means,
// and under which lock or modifier state.
#pragma once

#include <cstdint>
#include <span>

namespace brelvia {

// When a code counts as the virtual key.
enum class TEvCond : uint8_t {
    Plain,
    NumLockOn,   // keypad digits and decimal point: while the Num Lock LED is lit
    NumLockOff,  // keypad keys standing in for the grey ones while it is dark
    Control,     // Break is Control with Pause
    NoControl,   // Pause without Control
};

struct TVkEvCode {
    uint8_t vk;
    uint16_t code;  // KEY_* or BTN_*
    TEvCond cond;
};

// Every (virtual key, code) pair; a virtual key may have several rows, a code several keys.
std::span<const TVkEvCode> VkEvCodes();

}  // namespace brelvia
