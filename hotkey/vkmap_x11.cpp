/*
 * Translates Windows virtual-key codes into what an X server knows: keysyms for keys, button
 * numbers for the mouse. VkKeysyms gives the table of keysyms, each with the lock or modifier
 * condition its caller has to check. VkOfKeyName covers F13 to F24 by the key's XKB name, for
 * layouts that put other keysyms on those keys, and gives the same virtual keys as the table's
 * XK_F13 to XK_F24 rows. VkMouseButton answers for the mouse buttons, which have no rows. The
 * functions share no changing state and do not call each other.
 */
#include "hotkey/vkmap_x11.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <array>

namespace brelvia {

namespace {

// A keypad key carries a digit and a navigation keysym at once, such as XK_KP_5 and XK_KP_Begin,
// so finding the keysym on a key does not tell which one is meant. These conditions do: 0x65 with
// Num Lock on, 0x0C with it off.
constexpr TKeyCond kPlain = TKeyCond::Plain;
constexpr TKeyCond kNumOn = TKeyCond::NumLockOn;
constexpr TKeyCond kNumOff = TKeyCond::NumLockOff;

// The Windows keyboard driver reports the keypad's navigation keys as the grey ones while Num
// Lock is off, and as digits while it is on; the rows below keep that meaning.
constexpr std::array kTable = {
    TVkKeysym{0x03, XK_Break, TKeyCond::Control},
    TVkKeysym{0x08, XK_BackSpace, kPlain},
    TVkKeysym{0x09, XK_Tab, kPlain},
    TVkKeysym{0x0C, XK_Clear, kPlain},
    TVkKeysym{0x0C, XK_KP_Begin, kNumOff},
    TVkKeysym{0x0D, XK_Return, kPlain},
    TVkKeysym{0x0D, XK_KP_Enter, kPlain},
    TVkKeysym{0x10, XK_Shift_L, kPlain},
    TVkKeysym{0x10, XK_Shift_R, kPlain},
    TVkKeysym{0x11, XK_Control_L, kPlain},
    TVkKeysym{0x11, XK_Control_R, kPlain},
    TVkKeysym{0x12, XK_Alt_L, kPlain},
    TVkKeysym{0x12, XK_Alt_R, kPlain},
    TVkKeysym{0x12, XK_ISO_Level3_Shift, kPlain},  // right Alt on layouts with a third level
    TVkKeysym{0x13, XK_Pause, kPlain},
    TVkKeysym{0x14, XK_Caps_Lock, kPlain},
    TVkKeysym{0x1B, XK_Escape, kPlain},
    TVkKeysym{0x20, XK_space, kPlain},
    TVkKeysym{0x21, XK_Prior, kPlain},
    TVkKeysym{0x21, XK_KP_Prior, kNumOff},
    TVkKeysym{0x22, XK_Next, kPlain},
    TVkKeysym{0x22, XK_KP_Next, kNumOff},
    TVkKeysym{0x23, XK_End, kPlain},
    TVkKeysym{0x23, XK_KP_End, kNumOff},
    TVkKeysym{0x24, XK_Home, kPlain},
    TVkKeysym{0x24, XK_KP_Home, kNumOff},
    TVkKeysym{0x25, XK_Left, kPlain},
    TVkKeysym{0x25, XK_KP_Left, kNumOff},
    TVkKeysym{0x26, XK_Up, kPlain},
    TVkKeysym{0x26, XK_KP_Up, kNumOff},
    TVkKeysym{0x27, XK_Right, kPlain},
    TVkKeysym{0x27, XK_KP_Right, kNumOff},
    TVkKeysym{0x28, XK_Down, kPlain},
    TVkKeysym{0x28, XK_KP_Down, kNumOff},
    TVkKeysym{0x29, XK_Select, kPlain},
    TVkKeysym{0x2B, XK_Execute, kPlain},
    TVkKeysym{0x2C, XK_Print, kPlain},
    TVkKeysym{0x2D, XK_Insert, kPlain},
    TVkKeysym{0x2D, XK_KP_Insert, kNumOff},
    TVkKeysym{0x2E, XK_Delete, kPlain},
    TVkKeysym{0x2E, XK_KP_Delete, kNumOff},
    TVkKeysym{0x2F, XK_Help, kPlain},
    TVkKeysym{0x5B, XK_Super_L, kPlain},
    TVkKeysym{0x5C, XK_Super_R, kPlain},
    TVkKeysym{0x5D, XK_Menu, kPlain},
    TVkKeysym{0x60, XK_KP_0, kNumOn},
    TVkKeysym{0x61, XK_KP_1, kNumOn},
    TVkKeysym{0x62, XK_KP_2, kNumOn},
    TVkKeysym{0x63, XK_KP_3, kNumOn},
    TVkKeysym{0x64, XK_KP_4, kNumOn},
    TVkKeysym{0x65, XK_KP_5, kNumOn},
    TVkKeysym{0x66, XK_KP_6, kNumOn},
    TVkKeysym{0x67, XK_KP_7, kNumOn},
    TVkKeysym{0x68, XK_KP_8, kNumOn},
    TVkKeysym{0x69, XK_KP_9, kNumOn},
    TVkKeysym{0x6A, XK_KP_Multiply, kPlain},
    TVkKeysym{0x6B, XK_KP_Add, kPlain},
    TVkKeysym{0x6C, XK_KP_Separator, kPlain},
    TVkKeysym{0x6D, XK_KP_Subtract, kPlain},
    TVkKeysym{0x6E, XK_KP_Decimal, kNumOn},
    TVkKeysym{0x6F, XK_KP_Divide, kPlain},
    TVkKeysym{0x70, XK_F1, kPlain},
    TVkKeysym{0x71, XK_F2, kPlain},
    TVkKeysym{0x72, XK_F3, kPlain},
    TVkKeysym{0x73, XK_F4, kPlain},
    TVkKeysym{0x74, XK_F5, kPlain},
    TVkKeysym{0x75, XK_F6, kPlain},
    TVkKeysym{0x76, XK_F7, kPlain},
    TVkKeysym{0x77, XK_F8, kPlain},
    TVkKeysym{0x78, XK_F9, kPlain},
    TVkKeysym{0x79, XK_F10, kPlain},
    TVkKeysym{0x7A, XK_F11, kPlain},
    TVkKeysym{0x7B, XK_F12, kPlain},
    TVkKeysym{0x7C, XK_F13, kPlain},
    TVkKeysym{0x7D, XK_F14, kPlain},
    TVkKeysym{0x7E, XK_F15, kPlain},
    TVkKeysym{0x7F, XK_F16, kPlain},
    TVkKeysym{0x80, XK_F17, kPlain},
    TVkKeysym{0x81, XK_F18, kPlain},
    TVkKeysym{0x82, XK_F19, kPlain},
    TVkKeysym{0x83, XK_F20, kPlain},
    TVkKeysym{0x84, XK_F21, kPlain},
    TVkKeysym{0x85, XK_F22, kPlain},
    TVkKeysym{0x86, XK_F23, kPlain},
    TVkKeysym{0x87, XK_F24, kPlain},
    TVkKeysym{0x90, XK_Num_Lock, kPlain},
    TVkKeysym{0x91, XK_Scroll_Lock, kPlain},
    TVkKeysym{0xA0, XK_Shift_L, kPlain},
    TVkKeysym{0xA1, XK_Shift_R, kPlain},
    TVkKeysym{0xA2, XK_Control_L, kPlain},
    TVkKeysym{0xA3, XK_Control_R, kPlain},
    TVkKeysym{0xA4, XK_Alt_L, kPlain},
    TVkKeysym{0xA5, XK_Alt_R, kPlain},
    TVkKeysym{0xA5, XK_ISO_Level3_Shift, kPlain},
    TVkKeysym{0xFA, XF86XK_AudioPlay, kPlain},
    TVkKeysym{0xFB, XF86XK_ZoomIn, kPlain},
};

}  // namespace

// The span refers to constant data that outlives every caller. Neither column is unique: 0x12 has
// three rows, and XK_Shift_L stands under both 0x10 and 0xA0, so a search must not stop at the
// first match if it needs them all.
std::span<const TVkKeysym> VkKeysyms() {
    return kTable;
}

// Reads the characters in order and stops at the first that does not fit, so a shorter terminated
// name is not read past its end, nor a full one past its fourth character. `name` must not be
// null.
int VkOfKeyName(const char* name) {
    // Four characters at most, not always terminated (XkbKeyNameRec).
    if (name[0] != 'F' || name[1] != 'K' || name[2] < '1' || name[2] > '2') return 0;
    // A terminator fails this test as well, so "FK1" gives 0.
    if (name[3] < '0' || name[3] > '9') return 0;
    // The tests above let through 10 to 29; the range check below narrows that to the keys past
    // F12.
    const int n = (name[2] - '0') * 10 + (name[3] - '0');
    // The virtual keys of F13 to F24 run without a gap: "FK13" gives 0x7C and "FK24" gives 0x7C +
    // 11 = 0x87. "FK12" and "FK25" give 0.
    return n >= 13 && n <= 24 ? 0x7C + (n - 13) : 0;
}

// X counts buttons from 1, so 0 is free to mean that the virtual key is no mouse button and
// belongs to the keysym table.
int VkMouseButton(int vk) {
    switch (vk) {
        case 0x01:
            return 1;  // VK_LBUTTON
        // Windows numbers the right button before the middle one and X the other way round, so
        // 0x04 gives 2 and 0x02 gives 3.
        case 0x04:
            return 2;  // VK_MBUTTON
        case 0x02:
            return 3;  // VK_RBUTTON
        // The side buttons start at 8 because X uses 4 to 7 for the scroll wheel's directions.
        case 0x05:
            return 8;  // VK_XBUTTON1, the back side button
        case 0x06:
            return 9;  // VK_XBUTTON2, the forward side button
        // 0x03 lies among the button codes but ends here: it is Break, a key with a row in the
        // table.
        default:
            return 0;
    }
}

}  // namespace brelvia
