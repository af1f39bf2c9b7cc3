// The hot key selector's rows: texts, order and virtual-key codes.
#include "hotkey/hotkeys.h"

#include <gtest/gtest.h>

#include <string>

namespace brelvia {
namespace {

// Pins the hot key table from three sides, with a row's index as its identity. A second copy of
// the table, written out here, is compared row by row with HotKeyNames and HotKeyCodes. A few rows
// and the first-run default are then checked against literals of their own, and the codes are
// checked for order and uniqueness without the copy. The tests share only constant data, so they
// can run in any order.
struct Row {
    const char* name;
    int code;
};

// Position matters: entry r is compared with row r, so a row inserted in the middle shifts all
// those after it. The first 70 entries (0 to 69) end with ZOOM, and the X1 mouse button opens the
// appended block at row 70.
constexpr Row kExpected[] = {
    {"Left mouse button", 0x01},
    {"Right mouse button", 0x02},
    {"Control-break", 0x03},
    {"Middle mouse button", 0x04},
    {"BACKSPACE key", 0x08},
    {"TAB key", 0x09},
    {"CLEAR key", 0x0C},
    {"ENTER key", 0x0D},
    {"SHIFT key", 0x10},
    {"CTRL key", 0x11},
    {"ALT key", 0x12},
    {"PAUSE key", 0x13},
    {"CAPS LOCK key", 0x14},
    {"ESC key", 0x1B},
    {"SPACEBAR", 0x20},
    {"PAGE UP key", 0x21},
    {"PAGE DOWN key", 0x22},
    {"END key", 0x23},
    {"HOME key", 0x24},
    {"LEFT ARROW key", 0x25},
    {"UP ARROW key", 0x26},
    {"RIGHT ARROW key", 0x27},
    {"DOWN ARROW key", 0x28},
    {"SELECT key", 0x29},
    {"EXECUTE key", 0x2B},
    {"PRINT SCREEN key", 0x2C},
    {"INS key", 0x2D},
    {"DEL key", 0x2E},
    {"HELP key", 0x2F},
    {"Left Windows key", 0x5B},
    {"Right Windows key", 0x5C},
    {"Applications key", 0x5D},
    {"Numeric keypad 0 key", 0x60},
    {"Numeric keypad 1 key", 0x61},
    {"Numeric keypad 2 key", 0x62},
    {"Numeric keypad 3 key", 0x63},
    {"Numeric keypad 4 key", 0x64},
    {"Numeric keypad 5 key", 0x65},
    {"Numeric keypad 6 key", 0x66},
    {"Numeric keypad 7 key", 0x67},
    {"Numeric keypad 8 key", 0x68},
    {"Numeric keypad 9 key", 0x69},
    {"Multiply key", 0x6A},
    {"Add key", 0x6B},
    {"Separator key", 0x6C},
    {"Subtract key", 0x6D},
    {"Decimal key", 0x6E},
    {"Divide key", 0x6F},
    {"F1 key", 0x70},
    {"F2 key", 0x71},
    {"F3 key", 0x72},
    {"F4 key", 0x73},
    {"F5 key", 0x74},
    {"F6 key", 0x75},
    {"F7 key", 0x76},
    {"F8 key", 0x77},
    {"F9 key", 0x78},
    {"F10 key", 0x79},
    {"F11 key", 0x7A},
    {"F12 key", 0x7B},
    {"NUM LOCK key", 0x90},
    {"SCROLL LOCK key", 0x91},
    {"Left SHIFT", 0xA0},
    {"Right SHIFT", 0xA1},
    {"Left CTRL", 0xA2},
    {"Right CTRL", 0xA3},
    {"Left ALT", 0xA4},
    {"Right ALT", 0xA5},
    {"PLAY key", 0xFA},
    {"ZOOM key", 0xFB},
    {"X1 mouse button", 0x05},
    {"X2 mouse button", 0x06},
    {"F13 key", 0x7C},
    {"F14 key", 0x7D},
    {"F15 key", 0x7E},
    {"F16 key", 0x7F},
    {"F17 key", 0x80},
    {"F18 key", 0x81},
    {"F19 key", 0x82},
    {"F20 key", 0x83},
    {"F21 key", 0x84},
    {"F22 key", 0x85},
    {"F23 key", 0x86},
    {"F24 key", 0x87},
};
// Stops the build when the two counts differ, which also keeps kExpected[r] in bounds in the loop
// below.
static_assert(std::size(kExpected) == kHotKeyCount);

TEST(HotKeyTable, EveryRowHasItsTextAndCode) {
    for (int r = 0; r < kHotKeyCount; ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        EXPECT_STREQ(HotKeyNames[static_cast<size_t>(r)], kExpected[r].name);
        EXPECT_EQ(HotKeyCodes[static_cast<size_t>(r)], kExpected[r].code);
    }
}

// These literals don't go through kExpected, so the same wrong edit made to both tables still
// fails here.
TEST(HotKeyTable, LandmarkRows) {
    EXPECT_STREQ(HotKeyNames[0], "Left mouse button");
    EXPECT_EQ(HotKeyCodes[0], 0x01);
    EXPECT_STREQ(HotKeyNames[13], "ESC key");
    EXPECT_EQ(HotKeyCodes[13], 0x1B);
    EXPECT_STREQ(HotKeyNames[62], "Left SHIFT");
    EXPECT_EQ(HotKeyCodes[62], 0xA0);
    EXPECT_STREQ(HotKeyNames[69], "ZOOM key");
    EXPECT_EQ(HotKeyCodes[69], 0xFB);
    EXPECT_EQ(kFirstRunHotKey, 13);
}

// Within the rows of older files and within those appended after them; a code is never in
// both, so a stored row and a key never mean two things.
TEST(HotKeyTable, CodesRiseStrictlyWithinEachBlockAndNoCodeRepeats) {
    for (int r = 1; r < kHotKeyCount; ++r) {
        // The codes drop where the blocks meet, from 0xFB in row 69 to 0x05 in row 70, so that one
        // pair is not compared.
        if (r == kFirstAppendedHotKey) continue;
        EXPECT_LT(HotKeyCodes[static_cast<size_t>(r - 1)], HotKeyCodes[static_cast<size_t>(r)])
            << "row " << r;
    }
    // A strict rise already rules out repeats inside a block, which leaves only pairs across the
    // two. The appended codes fit gaps in the older ones: 0x05 and 0x06 lie between 0x04 and 0x08,
    // and 0x7C to 0x87 between 0x7B and 0x90.
    for (int a = 0; a < kFirstAppendedHotKey; ++a)
        for (int b = kFirstAppendedHotKey; b < kHotKeyCount; ++b)
            EXPECT_NE(HotKeyCodes[static_cast<size_t>(a)], HotKeyCodes[static_cast<size_t>(b)]);
}

}  // namespace
}  // namespace brelvia
