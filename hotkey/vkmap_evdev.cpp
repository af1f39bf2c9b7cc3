#include "hotkey/vkmap_evdev.h"

#include <linux/input-event-codes.h>

#include <array>

namespace brelvia {

namespace {

constexpr TEvCond A = TEvCond::Plain;
constexpr TEvCond On = TEvCond::NumLockOn;
constexpr TEvCond Off = TEvCond::NumLockOff;

// The Windows keyboard driver reports the keypad's keys as the grey ones while Num Lock is off
// and as digits while it is on; the rows below keep that meaning. Mouse buttons are physical:
// the kernel reports them before any swap of left and right.
constexpr std::array kTable = {
    TVkEvCode{0x01, BTN_LEFT, A},
    TVkEvCode{0x02, BTN_RIGHT, A},
    TVkEvCode{0x03, KEY_PAUSE, TEvCond::Control},
    TVkEvCode{0x03, KEY_BREAK, A},
    TVkEvCode{0x04, BTN_MIDDLE, A},
    TVkEvCode{0x05, BTN_SIDE, A},  // VK_XBUTTON1, the back side button
    TVkEvCode{0x05, BTN_BACK, A},
    TVkEvCode{0x06, BTN_EXTRA, A},  // VK_XBUTTON2, the forward side button
    TVkEvCode{0x06, BTN_FORWARD, A},
    TVkEvCode{0x08, KEY_BACKSPACE, A},
    TVkEvCode{0x09, KEY_TAB, A},
    TVkEvCode{0x0C, KEY_CLEAR, A},
    TVkEvCode{0x0C, KEY_KP5, Off},
    TVkEvCode{0x0D, KEY_ENTER, A},
    TVkEvCode{0x0D, KEY_KPENTER, A},
    TVkEvCode{0x10, KEY_LEFTSHIFT, A},
    TVkEvCode{0x10, KEY_RIGHTSHIFT, A},
    TVkEvCode{0x11, KEY_LEFTCTRL, A},
    TVkEvCode{0x11, KEY_RIGHTCTRL, A},
    TVkEvCode{0x12, KEY_LEFTALT, A},
    TVkEvCode{0x12, KEY_RIGHTALT, A},
    TVkEvCode{0x13, KEY_PAUSE, TEvCond::NoControl},
    TVkEvCode{0x14, KEY_CAPSLOCK, A},
    TVkEvCode{0x1B, KEY_ESC, A},
    TVkEvCode{0x20, KEY_SPACE, A},
    TVkEvCode{0x21, KEY_PAGEUP, A},
    TVkEvCode{0x21, KEY_KP9, Off},
    TVkEvCode{0x22, KEY_PAGEDOWN, A},
    TVkEvCode{0x22, KEY_KP3, Off},
    TVkEvCode{0x23, KEY_END, A},
    TVkEvCode{0x23, KEY_KP1, Off},
    TVkEvCode{0x24, KEY_HOME, A},
    TVkEvCode{0x24, KEY_KP7, Off},
    TVkEvCode{0x25, KEY_LEFT, A},
    TVkEvCode{0x25, KEY_KP4, Off},
    TVkEvCode{0x26, KEY_UP, A},
    TVkEvCode{0x26, KEY_KP8, Off},
    TVkEvCode{0x27, KEY_RIGHT, A},
    TVkEvCode{0x27, KEY_KP6, Off},
    TVkEvCode{0x28, KEY_DOWN, A},
    TVkEvCode{0x28, KEY_KP2, Off},
    TVkEvCode{0x29, KEY_SELECT, A},
    TVkEvCode{0x2B, KEY_OPEN, A},   // "Execute" on the keyboards that have such a key
    TVkEvCode{0x2C, KEY_SYSRQ, A},  // Print Screen
    TVkEvCode{0x2C, KEY_PRINT, A},
    TVkEvCode{0x2D, KEY_INSERT, A},
    TVkEvCode{0x2D, KEY_KP0, Off},
    TVkEvCode{0x2E, KEY_DELETE, A},
    TVkEvCode{0x2E, KEY_KPDOT, Off},
    TVkEvCode{0x2F, KEY_HELP, A},
    TVkEvCode{0x5B, KEY_LEFTMETA, A},
    TVkEvCode{0x5C, KEY_RIGHTMETA, A},
    TVkEvCode{0x5D, KEY_COMPOSE, A},  // the menu key of PC keyboards
    TVkEvCode{0x5D, KEY_MENU, A},
    TVkEvCode{0x60, KEY_KP0, On},
    TVkEvCode{0x61, KEY_KP1, On},
    TVkEvCode{0x62, KEY_KP2, On},
    TVkEvCode{0x63, KEY_KP3, On},
    TVkEvCode{0x64, KEY_KP4, On},
    TVkEvCode{0x65, KEY_KP5, On},
    TVkEvCode{0x66, KEY_KP6, On},
    TVkEvCode{0x67, KEY_KP7, On},
    TVkEvCode{0x68, KEY_KP8, On},
    TVkEvCode{0x69, KEY_KP9, On},
    TVkEvCode{0x6A, KEY_KPASTERISK, A},
    TVkEvCode{0x6B, KEY_KPPLUS, A},
    TVkEvCode{0x6C, KEY_KPCOMMA, A},
    TVkEvCode{0x6C, KEY_KPJPCOMMA, A},
    TVkEvCode{0x6D, KEY_KPMINUS, A},
    TVkEvCode{0x6E, KEY_KPDOT, On},
    TVkEvCode{0x6F, KEY_KPSLASH, A},
    TVkEvCode{0x70, KEY_F1, A},
    TVkEvCode{0x71, KEY_F2, A},
    TVkEvCode{0x72, KEY_F3, A},
    TVkEvCode{0x73, KEY_F4, A},
    TVkEvCode{0x74, KEY_F5, A},
    TVkEvCode{0x75, KEY_F6, A},
    TVkEvCode{0x76, KEY_F7, A},
    TVkEvCode{0x77, KEY_F8, A},
    TVkEvCode{0x78, KEY_F9, A},
    TVkEvCode{0x79, KEY_F10, A},
    TVkEvCode{0x7A, KEY_F11, A},
    TVkEvCode{0x7B, KEY_F12, A},
    TVkEvCode{0x90, KEY_NUMLOCK, A},
    TVkEvCode{0x91, KEY_SCROLLLOCK, A},
    TVkEvCode{0xA0, KEY_LEFTSHIFT, A},
    TVkEvCode{0xA1, KEY_RIGHTSHIFT, A},
    TVkEvCode{0xA2, KEY_LEFTCTRL, A},
    TVkEvCode{0xA3, KEY_RIGHTCTRL, A},
    TVkEvCode{0xA4, KEY_LEFTALT, A},
    TVkEvCode{0xA5, KEY_RIGHTALT, A},
    TVkEvCode{0xFA, KEY_PLAY, A},
    TVkEvCode{0xFA, KEY_PLAYPAUSE, A},
    TVkEvCode{0xFA, KEY_PLAYCD, A},
    TVkEvCode{0xFB, KEY_ZOOM, A},
    TVkEvCode{0xFB, KEY_ZOOMIN, A},
};

}  // namespace

std::span<const TVkEvCode> VkEvCodes() {
    return kTable;
}

}  // namespace brelvia
