// The rows of the hot key table over the kernel's key and button codes.
#include "hotkey/vkmap_evdev.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <set>
#include <vector>

#include "hotkey/hotkeys.h"
#include "hotkey/keystate_window.h"
#include "hotkey/learnkey.h"

namespace brelvia {
namespace {

// Checks the table that ties Windows virtual keys to the kernel's key and button codes, and the
// two things built on such codes: the window's key state and the code a press is learned as. The
// table tests pick rows by virtual key, some of them also by the row's condition on Num Lock or
// Control. The window tests pass Change a code, whether it is down, and the Num Lock and Control
// states, then ask. A question uses up the mark of a press, so the order of the calls matters.
std::vector<TVkEvCode> RowsOf(int vk) {
    std::vector<TVkEvCode> out;
    for (const TVkEvCode& r : VkEvCodes())
        if (r.vk == vk) out.push_back(r);
    return out;
}

// A set hides order and repeated rows, so the tests that need exactly one row count RowsOf
// instead. An empty set may also mean that the key has rows, but under another condition.
std::set<unsigned> CodesOf(int vk, TEvCond cond) {
    std::set<unsigned> out;
    for (const TVkEvCode& r : RowsOf(vk))
        if (r.cond == cond) out.insert(r.code);
    return out;
}

TEST(VkEvCodes, EveryRowOfTheTableHasAKeyOrButton) {
    for (int row = 0; row < kHotKeyCount; ++row)
        EXPECT_FALSE(RowsOf(HotKeyCodes[static_cast<size_t>(row)]).empty())
            << HotKeyNames[static_cast<size_t>(row)];
}

TEST(VkEvCodes, SidedAndEitherSideModifiers) {
    using S = std::set<unsigned>;
    const TEvCond A = TEvCond::Plain;
    // The sets are compared for equality, so a sided key that also listed the other side's code
    // would fail, as would an either-side key that lacked one.
    const struct {
        int vk;
        S codes;
    } rows[] = {
        {0x10, S{KEY_LEFTSHIFT, KEY_RIGHTSHIFT}},
        {0xA0, S{KEY_LEFTSHIFT}},
        {0xA1, S{KEY_RIGHTSHIFT}},
        {0x11, S{KEY_LEFTCTRL, KEY_RIGHTCTRL}},
        {0xA2, S{KEY_LEFTCTRL}},
        {0xA3, S{KEY_RIGHTCTRL}},
        {0x12, S{KEY_LEFTALT, KEY_RIGHTALT}},
        {0xA4, S{KEY_LEFTALT}},
        {0xA5, S{KEY_RIGHTALT}},
        {0x5B, S{KEY_LEFTMETA}},
        {0x5C, S{KEY_RIGHTMETA}},
    };
    for (const auto& r : rows) EXPECT_EQ(CodesOf(r.vk, A), r.codes) << r.vk;
}

TEST(VkEvCodes, MouseButtonsAreThePhysicalOnesAndTheSideButtonsHaveTheirOwnCodes) {
    const TEvCond A = TEvCond::Plain;
    EXPECT_EQ(CodesOf(0x01, A), std::set<unsigned>{BTN_LEFT});
    EXPECT_EQ(CodesOf(0x02, A), std::set<unsigned>{BTN_RIGHT});
    EXPECT_EQ(CodesOf(0x04, A), std::set<unsigned>{BTN_MIDDLE});
    // The extra parentheses keep the macro from taking the comma inside the braces as the start of
    // another argument.
    EXPECT_EQ(CodesOf(0x05, A), (std::set<unsigned>{BTN_SIDE, BTN_BACK}));
    EXPECT_EQ(CodesOf(0x06, A), (std::set<unsigned>{BTN_EXTRA, BTN_FORWARD}));
}

// The keypad: digits and the decimal point while Num Lock is lit, the grey keys while dark.
TEST(VkEvCodes, KeypadFollowsNumLock) {
    // Listed by digit because the kernel numbers the keypad by position, so KEY_KP0 + d would name
    // the wrong keys.
    const unsigned digits[] = {KEY_KP0, KEY_KP1, KEY_KP2, KEY_KP3, KEY_KP4,
                               KEY_KP5, KEY_KP6, KEY_KP7, KEY_KP8, KEY_KP9};
    for (int d = 0; d < 10; ++d) {
        const auto rows = RowsOf(0x60 + d);
        // An assertion that stops the test, since rows[0] below must not be read from an empty
        // vector.
        ASSERT_EQ(rows.size(), 1u) << d;
        EXPECT_EQ(rows[0].code, digits[d]);
        EXPECT_EQ(rows[0].cond, TEvCond::NumLockOn);
    }
    const struct {
        int vk;
        unsigned kp;
    } grey[] = {{0x2D, KEY_KP0}, {0x23, KEY_KP1}, {0x28, KEY_KP2},  {0x22, KEY_KP3},
                {0x25, KEY_KP4}, {0x0C, KEY_KP5}, {0x27, KEY_KP6},  {0x24, KEY_KP7},
                {0x26, KEY_KP8}, {0x21, KEY_KP9}, {0x2E, KEY_KPDOT}};
    // Looks only for the keypad code among the rows that need Num Lock dark; the virtual key may
    // have other codes as well.
    for (const auto& g : grey) EXPECT_EQ(CodesOf(g.vk, TEvCond::NumLockOff).count(g.kp), 1u);
    EXPECT_EQ(CodesOf(0x6E, TEvCond::NumLockOn), std::set<unsigned>{KEY_KPDOT});
}

TEST(VkEvCodes, PauseAloneIsPauseWithControlItIsBreak) {
    EXPECT_EQ(CodesOf(0x13, TEvCond::NoControl), std::set<unsigned>{KEY_PAUSE});
    EXPECT_EQ(CodesOf(0x03, TEvCond::Control), std::set<unsigned>{KEY_PAUSE});
    // A row without a condition would let Pause answer together with Break when Control is held.
    EXPECT_TRUE(CodesOf(0x13, TEvCond::Plain).empty());
}

TEST(VkEvCodes, F13ToF24AreTheirOwnKeysOnly) {
    const unsigned codes[] = {KEY_F13, KEY_F14, KEY_F15, KEY_F16, KEY_F17, KEY_F18,
                              KEY_F19, KEY_F20, KEY_F21, KEY_F22, KEY_F23, KEY_F24};
    for (int i = 0; i < 12; ++i) {
        const auto rows = RowsOf(0x7C + i);
        ASSERT_EQ(rows.size(), 1u) << "F" << 13 + i;
        EXPECT_EQ(rows[0].code, codes[i]);
        EXPECT_EQ(rows[0].cond, TEvCond::Plain);
        // The other direction: no other virtual key may list this code, or one press would answer
        // for two keys.
        for (const TVkEvCode& r : VkEvCodes())
            EXPECT_TRUE(r.code != codes[i] || r.vk == 0x7C + i) << "F" << 13 + i;
    }
}

// The window's own keys, through the same table.
TEST(KeyStateWindow, AnswersAsTheKeyStateDoes) {
    TKeyStateWindow keys;
    constexpr int VK_ESCAPE = 0x1B, VK_END = 0x23, VK_NUMPAD1 = 0x61, VK_LSHIFT = 0xA0;
    constexpr int VK_SHIFT = 0x10, VK_PAUSE = 0x13, VK_CANCEL = 0x03;
    // The key is pressed and released before anything is asked, so only the press mark is left to
    // tell of it.
    keys.Change(KEY_ESC, true, false, false);
    keys.Change(KEY_ESC, false, false, false);
    EXPECT_EQ(keys.GetAsyncKeyState(VK_ESCAPE), 1) << "a tap: went down, up now";
    EXPECT_EQ(keys.GetAsyncKeyState(VK_ESCAPE), 0);
    keys.Change(KEY_RIGHTSHIFT, true, false, false);
    // Only the right side went down, so the left answers 0 while the either-side key answers as
    // held and newly pressed.
    EXPECT_EQ(keys.GetAsyncKeyState(VK_LSHIFT), 0);
    EXPECT_EQ(keys.GetAsyncKeyState(VK_SHIFT), static_cast<int16_t>(0x8001));
    keys.Change(KEY_KP1, true, false, false);  // Num Lock off: End
    EXPECT_EQ(keys.GetAsyncKeyState(VK_NUMPAD1), 0);
    EXPECT_NE(keys.GetAsyncKeyState(VK_END), 0);
    // The release comes with Num Lock in another state than at the press. The press after it must
    // count as the digit.
    keys.Change(KEY_KP1, false, true, false);
    keys.Change(KEY_KP1, true, true, false);  // on: the digit
    EXPECT_NE(keys.GetAsyncKeyState(VK_NUMPAD1), 0);
    // No Control key was passed to Change; the last argument alone turns Pause into Break.
    keys.Change(KEY_PAUSE, true, false, true);
    EXPECT_NE(keys.GetAsyncKeyState(VK_CANCEL), 0);
    EXPECT_EQ(keys.GetAsyncKeyState(VK_PAUSE), 0);
    constexpr int kXButton1 = 0x05, kXButton2 = 0x06, kF13 = 0x7C;
    keys.Change(BTN_SIDE, true, false, false);
    EXPECT_NE(keys.GetAsyncKeyState(kXButton1), 0);
    EXPECT_EQ(keys.GetAsyncKeyState(kXButton2), 0);
    keys.Change(KEY_F13, true, false, false);
    EXPECT_NE(keys.GetAsyncKeyState(kF13), 0);
}

// What a press is learned as: the first row's virtual key it stands for under its condition,
// else its own code; a touchpad's touch and tools are no press.
TEST(PressCodeOf, TheFirstRowsKeyElseTheCode) {
    // Builds the test of conditions for one Num Lock state: it refuses the opposite state and
    // accepts all else. With Num Lock dark, KEY_KP1's row for 0x61 is refused and its row for 0x23
    // holds; lit, it is the reverse.
    const auto numLock = [](bool on) {
        return [on](TEvCond c) { return c != (on ? TEvCond::NumLockOff : TEvCond::NumLockOn); };
    };
    const struct {
        unsigned code;
        bool numLock;
        int learned;
    } cases[] = {
        {KEY_LEFTSHIFT, false, 0x10},  // "SHIFT key" comes before "Left SHIFT"
        {KEY_KP1, false, 0x23},        // the grey End
        {KEY_KP1, true, 0x61},         // the digit
        {KEY_CALC, false, kEvCodeBase + KEY_CALC},
        {BTN_0, false, kEvCodeBase + BTN_0},
        {BTN_TOUCH, false, 0},
        {BTN_TOOL_FINGER, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PressCodeOf(c.code, numLock(c.numLock)), c.learned) << c.code;
}

// The window's keys learned: the first press, by code where no row has it, then answered by it.
TEST(KeyStateWindow, TakesTheFirstPressAndAnswersALearnedCode) {
    TKeyStateWindow keys;
    EXPECT_EQ(keys.TakePress().code, 0);
    keys.Change(KEY_CALC, true, false, false);
    // Escape goes down while the first press waits, so it is dropped: the second taking answers 0,
    // not Escape.
    keys.Change(KEY_ESC, true, false, false);
    EXPECT_EQ(keys.TakePress().code, kEvCodeBase + KEY_CALC);
    EXPECT_EQ(keys.TakePress().code, 0);
    // Taking the press did not use up the key state's own mark, so the low bit is still set here.
    // This question uses it up, and after the release the answer is 0 rather than 1.
    EXPECT_EQ(keys.GetAsyncKeyState(kEvCodeBase + KEY_CALC), static_cast<int16_t>(0x8001));
    keys.Change(KEY_CALC, false, false, false);
    EXPECT_EQ(keys.GetAsyncKeyState(kEvCodeBase + KEY_CALC), 0);
}

}  // namespace
}  // namespace brelvia
