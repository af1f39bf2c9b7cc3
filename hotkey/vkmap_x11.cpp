#include "hotkey/vkmap_x11.h"

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <array>

namespace brelvia {

namespace {

constexpr TKeyCond A = TKeyCond::Plain;
constexpr TKeyCond On = TKeyCond::NumLockOn;
constexpr TKeyCond Off = TKeyCond::NumLockOff;

// The Windows keyboard driver reports the keypad's navigation keys as the grey ones while Num
// Lock is off, and as digits while it is on; the rows below keep that meaning.
constexpr std::array kTable = {
    TVkKeysym{0x03, XK_Break, TKeyCond::Control},
    TVkKeysym{0x08, XK_BackSpace, A},
    TVkKeysym{0x09, XK_Tab, A},
    TVkKeysym{0x0C, XK_Clear, A},
    TVkKeysym{0x0C, XK_KP_Begin, Off},
    TVkKeysym{0x0D, XK_Return, A},
    TVkKeysym{0x0D, XK_KP_Enter, A},
    TVkKeysym{0x10, XK_Shift_L, A},
    TVkKeysym{0x10, XK_Shift_R, A},
    TVkKeysym{0x11, XK_Control_L, A},
    TVkKeysym{0x11, XK_Control_R, A},
    TVkKeysym{0x12, XK_Alt_L, A},
    TVkKeysym{0x12, XK_Alt_R, A},
    TVkKeysym{0x12, XK_ISO_Level3_Shift, A},  // right Alt on layouts with a third level
    TVkKeysym{0x13, XK_Pause, A},
    TVkKeysym{0x14, XK_Caps_Lock, A},
    TVkKeysym{0x1B, XK_Escape, A},
    TVkKeysym{0x20, XK_space, A},
    TVkKeysym{0x21, XK_Prior, A},
    TVkKeysym{0x21, XK_KP_Prior, Off},
    TVkKeysym{0x22, XK_Next, A},
    TVkKeysym{0x22, XK_KP_Next, Off},
    TVkKeysym{0x23, XK_End, A},
    TVkKeysym{0x23, XK_KP_End, Off},
    TVkKeysym{0x24, XK_Home, A},
    TVkKeysym{0x24, XK_KP_Home, Off},
    TVkKeysym{0x25, XK_Left, A},
    TVkKeysym{0x25, XK_KP_Left, Off},
    TVkKeysym{0x26, XK_Up, A},
    TVkKeysym{0x26, XK_KP_Up, Off},
    TVkKeysym{0x27, XK_Right, A},
    TVkKeysym{0x27, XK_KP_Right, Off},
    TVkKeysym{0x28, XK_Down, A},
    TVkKeysym{0x28, XK_KP_Down, Off},
    TVkKeysym{0x29, XK_Select, A},
    TVkKeysym{0x2B, XK_Execute, A},
    TVkKeysym{0x2C, XK_Print, A},
    TVkKeysym{0x2D, XK_Insert, A},
    TVkKeysym{0x2D, XK_KP_Insert, Off},
    TVkKeysym{0x2E, XK_Delete, A},
    TVkKeysym{0x2E, XK_KP_Delete, Off},
    TVkKeysym{0x2F, XK_Help, A},
    TVkKeysym{0x5B, XK_Super_L, A},
    TVkKeysym{0x5C, XK_Super_R, A},
    TVkKeysym{0x5D, XK_Menu, A},
    TVkKeysym{0x60, XK_KP_0, On},
    TVkKeysym{0x61, XK_KP_1, On},
    TVkKeysym{0x62, XK_KP_2, On},
    TVkKeysym{0x63, XK_KP_3, On},
    TVkKeysym{0x64, XK_KP_4, On},
    TVkKeysym{0x65, XK_KP_5, On},
    TVkKeysym{0x66, XK_KP_6, On},
    TVkKeysym{0x67, XK_KP_7, On},
    TVkKeysym{0x68, XK_KP_8, On},
    TVkKeysym{0x69, XK_KP_9, On},
    TVkKeysym{0x6A, XK_KP_Multiply, A},
    TVkKeysym{0x6B, XK_KP_Add, A},
    TVkKeysym{0x6C, XK_KP_Separator, A},
    TVkKeysym{0x6D, XK_KP_Subtract, A},
    TVkKeysym{0x6E, XK_KP_Decimal, On},
    TVkKeysym{0x6F, XK_KP_Divide, A},
    TVkKeysym{0x70, XK_F1, A},
    TVkKeysym{0x71, XK_F2, A},
    TVkKeysym{0x72, XK_F3, A},
    TVkKeysym{0x73, XK_F4, A},
    TVkKeysym{0x74, XK_F5, A},
    TVkKeysym{0x75, XK_F6, A},
    TVkKeysym{0x76, XK_F7, A},
    TVkKeysym{0x77, XK_F8, A},
    TVkKeysym{0x78, XK_F9, A},
    TVkKeysym{0x79, XK_F10, A},
    TVkKeysym{0x7A, XK_F11, A},
    TVkKeysym{0x7B, XK_F12, A},
    TVkKeysym{0x90, XK_Num_Lock, A},
    TVkKeysym{0x91, XK_Scroll_Lock, A},
    TVkKeysym{0xA0, XK_Shift_L, A},
    TVkKeysym{0xA1, XK_Shift_R, A},
    TVkKeysym{0xA2, XK_Control_L, A},
    TVkKeysym{0xA3, XK_Control_R, A},
    TVkKeysym{0xA4, XK_Alt_L, A},
    TVkKeysym{0xA5, XK_Alt_R, A},
    TVkKeysym{0xA5, XK_ISO_Level3_Shift, A},
    TVkKeysym{0xFA, XF86XK_AudioPlay, A},
    TVkKeysym{0xFB, XF86XK_ZoomIn, A},
};

}  // namespace

std::span<const TVkKeysym> VkKeysyms() {
    return kTable;
}

int VkMouseButton(int vk) {
    switch (vk) {
        case 0x01:
            return 1;  // VK_LBUTTON
        case 0x04:
            return 2;  // VK_MBUTTON
        case 0x02:
            return 3;  // VK_RBUTTON
        default:
            return 0;
    }
}

}  // namespace brelvia
