#include "hotkey/hotkeys.h"

namespace brelvia {

const std::array<const char*, kHotKeyCount> HotKeyNames = {
    "Left mouse button",
    "Right mouse button",
    "Control-break",
    "Middle mouse button",
    "BACKSPACE key",
    "TAB key",
    "CLEAR key",
    "ENTER key",
    "SHIFT key",
    "CTRL key",
    "ALT key",
    "PAUSE key",
    "CAPS LOCK key",
    "ESC key",
    "SPACEBAR",
    "PAGE UP key",
    "PAGE DOWN key",
    "END key",
    "HOME key",
    "LEFT ARROW key",
    "UP ARROW key",
    "RIGHT ARROW key",
    "DOWN ARROW key",
    "SELECT key",
    "EXECUTE key",
    "PRINT SCREEN key",
    "INS key",
    "DEL key",
    "HELP key",
    "Left Windows key",
    "Right Windows key",
    "Applications key",
    "Numeric keypad 0 key",
    "Numeric keypad 1 key",
    "Numeric keypad 2 key",
    "Numeric keypad 3 key",
    "Numeric keypad 4 key",
    "Numeric keypad 5 key",
    "Numeric keypad 6 key",
    "Numeric keypad 7 key",
    "Numeric keypad 8 key",
    "Numeric keypad 9 key",
    "Multiply key",
    "Add key",
    "Separator key",
    "Subtract key",
    "Decimal key",
    "Divide key",
    "F1 key",
    "F2 key",
    "F3 key",
    "F4 key",
    "F5 key",
    "F6 key",
    "F7 key",
    "F8 key",
    "F9 key",
    "F10 key",
    "F11 key",
    "F12 key",
    "NUM LOCK key",
    "SCROLL LOCK key",
    "Left SHIFT",
    "Right SHIFT",
    "Left CTRL",
    "Right CTRL",
    "Left ALT",
    "Right ALT",
    "PLAY key",
    "ZOOM key",
    // Appended after the 70 rows of older files, whose stored rows keep their meaning.
    "X1 mouse button",
    "X2 mouse button",
    "F13 key",
    "F14 key",
    "F15 key",
    "F16 key",
    "F17 key",
    "F18 key",
    "F19 key",
    "F20 key",
    "F21 key",
    "F22 key",
    "F23 key",
    "F24 key",
};

const std::array<uint8_t, kHotKeyCount> HotKeyCodes = {
    0x01,  // VK_LBUTTON
    0x02,  // VK_RBUTTON
    0x03,  // VK_CANCEL
    0x04,  // VK_MBUTTON
    0x08,  // VK_BACK
    0x09,  // VK_TAB
    0x0C,  // VK_CLEAR
    0x0D,  // VK_RETURN
    0x10,  // VK_SHIFT
    0x11,  // VK_CONTROL
    0x12,  // VK_MENU
    0x13,  // VK_PAUSE
    0x14,  // VK_CAPITAL
    0x1B,  // VK_ESCAPE
    0x20,  // VK_SPACE
    0x21,  // VK_PRIOR
    0x22,  // VK_NEXT
    0x23,  // VK_END
    0x24,  // VK_HOME
    0x25,  // VK_LEFT
    0x26,  // VK_UP
    0x27,  // VK_RIGHT
    0x28,  // VK_DOWN
    0x29,  // VK_SELECT
    0x2B,  // VK_EXECUTE
    0x2C,  // VK_SNAPSHOT
    0x2D,  // VK_INSERT
    0x2E,  // VK_DELETE
    0x2F,  // VK_HELP
    0x5B,  // VK_LWIN
    0x5C,  // VK_RWIN
    0x5D,  // VK_APPS
    0x60,  // VK_NUMPAD0
    0x61,  // VK_NUMPAD1
    0x62,  // VK_NUMPAD2
    0x63,  // VK_NUMPAD3
    0x64,  // VK_NUMPAD4
    0x65,  // VK_NUMPAD5
    0x66,  // VK_NUMPAD6
    0x67,  // VK_NUMPAD7
    0x68,  // VK_NUMPAD8
    0x69,  // VK_NUMPAD9
    0x6A,  // VK_MULTIPLY
    0x6B,  // VK_ADD
    0x6C,  // VK_SEPARATOR
    0x6D,  // VK_SUBTRACT
    0x6E,  // VK_DECIMAL
    0x6F,  // VK_DIVIDE
    0x70,  // VK_F1
    0x71,  // VK_F2
    0x72,  // VK_F3
    0x73,  // VK_F4
    0x74,  // VK_F5
    0x75,  // VK_F6
    0x76,  // VK_F7
    0x77,  // VK_F8
    0x78,  // VK_F9
    0x79,  // VK_F10
    0x7A,  // VK_F11
    0x7B,  // VK_F12
    0x90,  // VK_NUMLOCK
    0x91,  // VK_SCROLL
    0xA0,  // VK_LSHIFT
    0xA1,  // VK_RSHIFT
    0xA2,  // VK_LCONTROL
    0xA3,  // VK_RCONTROL
    0xA4,  // VK_LMENU
    0xA5,  // VK_RMENU
    0xFA,  // VK_PLAY
    0xFB,  // VK_ZOOM
    0x05,  // VK_XBUTTON1
    0x06,  // VK_XBUTTON2
    0x7C,  // VK_F13
    0x7D,  // VK_F14
    0x7E,  // VK_F15
    0x7F,  // VK_F16
    0x80,  // VK_F17
    0x81,  // VK_F18
    0x82,  // VK_F19
    0x83,  // VK_F20
    0x84,  // VK_F21
    0x85,  // VK_F22
    0x86,  // VK_F23
    0x87,  // VK_F24
};

}  // namespace brelvia
