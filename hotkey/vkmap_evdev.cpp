/*
 * Ties Windows virtual-key codes to the kernel's key and button codes through one constant table
 * that serves both directions. VkEvCodes hands out the whole table, in which the codes of a
 * virtual key can be looked up; PressCodeOf goes the other way, from a code just pressed to the
 * single hot key code that stands for it. The table holds a condition beside each pair but does
 * not test it: the lock and modifier state comes in through the caller's `holds`. No state is kept
 * between calls, so they may come in any order.
 */
#include "hotkey/vkmap_evdev.h"

#include <linux/input-event-codes.h>

#include <array>

#include "hotkey/learnkey.h"

namespace brelvia {

namespace {

// Short names for the conditions that repeat down the table. KEY_KP0 to KEY_KP9 and KEY_KPDOT each
// have one row under kNumOn and one under kNumOff: KEY_KP5 is 0x65 with the lock on and 0x0C with
// it off. Without one row of such a pair the key has no virtual key in that state.
constexpr TEvCond kPlain = TEvCond::Plain;
constexpr TEvCond kNumOn = TEvCond::NumLockOn;
constexpr TEvCond kNumOff = TEvCond::NumLockOff;

// The Windows keyboard driver reports the keypad's keys as the grey ones while Num Lock is off
// and as digits while it is on; the rows below keep that meaning. Mouse buttons are physical:
// the kernel reports them before any swap of left and right.
constexpr std::array kTable = {
    TVkEvCode{0x01, BTN_LEFT, kPlain},
    TVkEvCode{0x02, BTN_RIGHT, kPlain},
    TVkEvCode{0x03, KEY_PAUSE, TEvCond::Control},
    TVkEvCode{0x03, KEY_BREAK, kPlain},
    TVkEvCode{0x04, BTN_MIDDLE, kPlain},
    TVkEvCode{0x05, BTN_SIDE, kPlain},  // VK_XBUTTON1, the back side button
    TVkEvCode{0x05, BTN_BACK, kPlain},
    TVkEvCode{0x06, BTN_EXTRA, kPlain},  // VK_XBUTTON2, the forward side button
    TVkEvCode{0x06, BTN_FORWARD, kPlain},
    TVkEvCode{0x08, KEY_BACKSPACE, kPlain},
    TVkEvCode{0x09, KEY_TAB, kPlain},
    TVkEvCode{0x0C, KEY_CLEAR, kPlain},
    TVkEvCode{0x0C, KEY_KP5, kNumOff},
    TVkEvCode{0x0D, KEY_ENTER, kPlain},
    TVkEvCode{0x0D, KEY_KPENTER, kPlain},
    TVkEvCode{0x10, KEY_LEFTSHIFT, kPlain},
    TVkEvCode{0x10, KEY_RIGHTSHIFT, kPlain},
    TVkEvCode{0x11, KEY_LEFTCTRL, kPlain},
    TVkEvCode{0x11, KEY_RIGHTCTRL, kPlain},
    TVkEvCode{0x12, KEY_LEFTALT, kPlain},
    TVkEvCode{0x12, KEY_RIGHTALT, kPlain},
    TVkEvCode{0x13, KEY_PAUSE, TEvCond::NoControl},
    TVkEvCode{0x14, KEY_CAPSLOCK, kPlain},
    TVkEvCode{0x1B, KEY_ESC, kPlain},
    TVkEvCode{0x20, KEY_SPACE, kPlain},
    TVkEvCode{0x21, KEY_PAGEUP, kPlain},
    TVkEvCode{0x21, KEY_KP9, kNumOff},
    TVkEvCode{0x22, KEY_PAGEDOWN, kPlain},
    TVkEvCode{0x22, KEY_KP3, kNumOff},
    TVkEvCode{0x23, KEY_END, kPlain},
    TVkEvCode{0x23, KEY_KP1, kNumOff},
    TVkEvCode{0x24, KEY_HOME, kPlain},
    TVkEvCode{0x24, KEY_KP7, kNumOff},
    TVkEvCode{0x25, KEY_LEFT, kPlain},
    TVkEvCode{0x25, KEY_KP4, kNumOff},
    TVkEvCode{0x26, KEY_UP, kPlain},
    TVkEvCode{0x26, KEY_KP8, kNumOff},
    TVkEvCode{0x27, KEY_RIGHT, kPlain},
    TVkEvCode{0x27, KEY_KP6, kNumOff},
    TVkEvCode{0x28, KEY_DOWN, kPlain},
    TVkEvCode{0x28, KEY_KP2, kNumOff},
    TVkEvCode{0x29, KEY_SELECT, kPlain},
    TVkEvCode{0x2B, KEY_OPEN, kPlain},   // "Execute" on the keyboards that have such a key
    TVkEvCode{0x2C, KEY_SYSRQ, kPlain},  // Print Screen
    TVkEvCode{0x2C, KEY_PRINT, kPlain},
    TVkEvCode{0x2D, KEY_INSERT, kPlain},
    TVkEvCode{0x2D, KEY_KP0, kNumOff},
    TVkEvCode{0x2E, KEY_DELETE, kPlain},
    TVkEvCode{0x2E, KEY_KPDOT, kNumOff},
    TVkEvCode{0x2F, KEY_HELP, kPlain},
    TVkEvCode{0x5B, KEY_LEFTMETA, kPlain},
    TVkEvCode{0x5C, KEY_RIGHTMETA, kPlain},
    TVkEvCode{0x5D, KEY_COMPOSE, kPlain},  // the menu key of PC keyboards
    TVkEvCode{0x5D, KEY_MENU, kPlain},
    TVkEvCode{0x60, KEY_KP0, kNumOn},
    TVkEvCode{0x61, KEY_KP1, kNumOn},
    TVkEvCode{0x62, KEY_KP2, kNumOn},
    TVkEvCode{0x63, KEY_KP3, kNumOn},
    TVkEvCode{0x64, KEY_KP4, kNumOn},
    TVkEvCode{0x65, KEY_KP5, kNumOn},
    TVkEvCode{0x66, KEY_KP6, kNumOn},
    TVkEvCode{0x67, KEY_KP7, kNumOn},
    TVkEvCode{0x68, KEY_KP8, kNumOn},
    TVkEvCode{0x69, KEY_KP9, kNumOn},
    TVkEvCode{0x6A, KEY_KPASTERISK, kPlain},
    TVkEvCode{0x6B, KEY_KPPLUS, kPlain},
    TVkEvCode{0x6C, KEY_KPCOMMA, kPlain},
    TVkEvCode{0x6C, KEY_KPJPCOMMA, kPlain},
    TVkEvCode{0x6D, KEY_KPMINUS, kPlain},
    TVkEvCode{0x6E, KEY_KPDOT, kNumOn},
    TVkEvCode{0x6F, KEY_KPSLASH, kPlain},
    TVkEvCode{0x70, KEY_F1, kPlain},
    TVkEvCode{0x71, KEY_F2, kPlain},
    TVkEvCode{0x72, KEY_F3, kPlain},
    TVkEvCode{0x73, KEY_F4, kPlain},
    TVkEvCode{0x74, KEY_F5, kPlain},
    TVkEvCode{0x75, KEY_F6, kPlain},
    TVkEvCode{0x76, KEY_F7, kPlain},
    TVkEvCode{0x77, KEY_F8, kPlain},
    TVkEvCode{0x78, KEY_F9, kPlain},
    TVkEvCode{0x79, KEY_F10, kPlain},
    TVkEvCode{0x7A, KEY_F11, kPlain},
    TVkEvCode{0x7B, KEY_F12, kPlain},
    TVkEvCode{0x7C, KEY_F13, kPlain},
    TVkEvCode{0x7D, KEY_F14, kPlain},
    TVkEvCode{0x7E, KEY_F15, kPlain},
    TVkEvCode{0x7F, KEY_F16, kPlain},
    TVkEvCode{0x80, KEY_F17, kPlain},
    TVkEvCode{0x81, KEY_F18, kPlain},
    TVkEvCode{0x82, KEY_F19, kPlain},
    TVkEvCode{0x83, KEY_F20, kPlain},
    TVkEvCode{0x84, KEY_F21, kPlain},
    TVkEvCode{0x85, KEY_F22, kPlain},
    TVkEvCode{0x86, KEY_F23, kPlain},
    TVkEvCode{0x87, KEY_F24, kPlain},
    TVkEvCode{0x90, KEY_NUMLOCK, kPlain},
    TVkEvCode{0x91, KEY_SCROLLLOCK, kPlain},
    TVkEvCode{0xA0, KEY_LEFTSHIFT, kPlain},
    TVkEvCode{0xA1, KEY_RIGHTSHIFT, kPlain},
    TVkEvCode{0xA2, KEY_LEFTCTRL, kPlain},
    TVkEvCode{0xA3, KEY_RIGHTCTRL, kPlain},
    TVkEvCode{0xA4, KEY_LEFTALT, kPlain},
    TVkEvCode{0xA5, KEY_RIGHTALT, kPlain},
    TVkEvCode{0xFA, KEY_PLAY, kPlain},
    TVkEvCode{0xFA, KEY_PLAYPAUSE, kPlain},
    TVkEvCode{0xFA, KEY_PLAYCD, kPlain},
    TVkEvCode{0xFB, KEY_ZOOM, kPlain},
    TVkEvCode{0xFB, KEY_ZOOMIN, kPlain},
};

}  // namespace

// Goes through the whole table, as a code may have several rows, and keeps the match that stands
// earliest in HotKeyCodes, whatever the order of kTable. KEY_LEFTSHIFT, for one, matches both 0x10
// and 0xA0. `holds` is asked about TEvCond::Plain too and must accept it, or the plain rows never
// match.
int PressCodeOf(unsigned code, const std::function<bool(TEvCond)>& holds) {
    // Refused before the scan: a code that matches no row would otherwise leave by the last return
    // as a key of its own. BTN_DIGI is inside the range, BTN_WHEEL is not.
    if (code >= BTN_DIGI && code < BTN_WHEEL) return 0;
    int best = -1;
    for (const TVkEvCode& row : kTable) {
        // The code is compared first, so `holds` is asked only about this code's rows. A negative
        // row from HotKeyRowOf is passed over like a row that does not match.
        const int tableRow = row.code == code && holds(row.cond) ? HotKeyRowOf(row.vk) : -1;
        if (tableRow >= 0 && (best < 0 || tableRow < best)) best = tableRow;
    }
    if (best >= 0) return HotKeyCodes[static_cast<size_t>(best)];
    // A code with rows also ends here when none of their conditions holds. The table has no
    // letters, so KEY_A (30) gives kEvCodeBase + 30, and taking the base off again gives back the
    // kernel's code.
    return kEvCodeBase + static_cast<int>(code);
}

// The span points into a constant that lasts as long as the program: a caller may keep it and has
// nothing to free.
std::span<const TVkEvCode> VkEvCodes() {
    return kTable;
}

}  // namespace brelvia
