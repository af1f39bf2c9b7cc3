// Which key and button codes of the kernel's input devices a Windows virtual-key code means,
// and under which lock or modifier state.
#pragma once

#include <cstdint>
#include <functional>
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

// The hot key code of a press of `code` (hotkey/learnkey.h): the virtual key of the first row
// of HotKeyCodes it stands for while `holds` says its condition holds, else kEvCodeBase and
// the code; 0 for what is no press of a key or button (a touchpad's touch and its tools).
int PressCodeOf(unsigned code, const std::function<bool(TEvCond)>& holds);

}  // namespace brelvia
