// The key state taken from Windows' raw keyboard and mouse reports: sides of the modifiers,
// repeats, the keyboard's own shifts around the grey keys, the physical mouse buttons.
#include "hotkey/rawkeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brelvia {
namespace {

// Plays hand-made keyboard and mouse reports into a fresh TRawKeyState, then checks what each
// report answered and what the key state says afterwards. Down and Up build the keyboard reports;
// the mouse tests pass button flags directly. Asking is a step of its own: GetAsyncKeyState uses
// up the mark of a press and TakePress uses up the press it hands out, so the order of the
// questions matters as much as that of the reports.
constexpr int kEsc = 0x1B, kShift = 0x10, kLShift = 0xA0, kRShift = 0xA1, kControl = 0x11;
constexpr int kLControl = 0xA2, kRControl = 0xA3, kMenu = 0x12, kRMenu = 0xA5, kEnd = 0x23;
constexpr int kPause = 0x13, kF13 = 0x7C;
// The high bit says the key is down now, the low bit that it went down since this code was last
// asked. The casts are needed for the comparison: 0x8000 is 32768 as an int, while the same bits
// answered as int16_t are -32768.
constexpr int16_t kHeld = static_cast<int16_t>(0x8000), kPressed = static_cast<int16_t>(0x8001);

TRawKeyboard Down(uint16_t vkey, uint16_t make, uint16_t flags = 0) {
    return {make, flags, vkey};
}
TRawKeyboard Up(uint16_t vkey, uint16_t make, uint16_t flags = 0) {
    // The OR widens to int, and braces refuse to narrow that back without the cast.
    return {make, static_cast<uint16_t>(flags | kRawKeyBreak), vkey};
}

struct Answer {
    int vk;
    int16_t state;
};

// One scenario on a key state of its own. The vector of changes is compared whole, so it needs one
// entry for each report, in the same order.
struct Case {
    const char* name;
    std::vector<TRawKeyboard> reports;
    std::vector<bool> changed;  // what each report answered
    std::vector<Answer> answers;
};

TEST(RawKeyState, KeyboardReports) {
    // Each code has its own press mark. With left Shift down, right Shift down and left Shift up,
    // asking kShift gives 0x8001 yet leaves the sides' marks alone: left still answers 1 (pressed,
    // now up) and right 0x8001.
    const Case cases[] = {
        {"a tap between two questions",
         {Down(kEsc, 1), Up(kEsc, 1)},
         {true, true},
         {{kEsc, 1}, {kEsc, 0}}},
        {"held: its repeats are no presses",
         {Down(kEsc, 1), Down(kEsc, 1), Down(kEsc, 1)},
         {true, false, false},
         {{kEsc, kPressed}, {kEsc, kHeld}}},
        {"right Shift is Shift and right Shift, not left",
         {Down(kShift, 0x36)},
         {true},
         {{kRShift, kPressed}, {kLShift, 0}, {kShift, kPressed}}},
        {"Shift stays down while either side is",
         {Down(kShift, 0x2A), Down(kShift, 0x36), Up(kShift, 0x2A)},
         {true, true, true},
         {{kShift, kPressed}, {kLShift, 1}, {kRShift, kPressed}}},
        {"Shift comes up with the last side",
         {Down(kShift, 0x2A), Down(kShift, 0x36), Up(kShift, 0x2A), Up(kShift, 0x36)},
         {true, true, true, true},
         {{kShift, 1}, {kShift, 0}}},
        {"the grey End's own shifts are no Shift",
         {Up(kShift, 0x2A, kRawKeyE0), Down(kEnd, 0x4F, kRawKeyE0), Down(kShift, 0x2A, kRawKeyE0)},
         {false, true, false},
         {{kShift, 0}, {kLShift, 0}, {kEnd, kPressed}}},
        {"right Control and Alt by the E0 prefix",
         {Down(kControl, 0x1D, kRawKeyE0), Down(kMenu, 0x38, kRawKeyE0)},
         {true, true},
         {{kRControl, kPressed}, {kLControl, 0}, {kControl, kPressed}, {kRMenu, kPressed}}},
        {"Pause's sequence is Pause, no Control",
         {Down(kControl, 0x1D, kRawKeyE1), Down(kPause, 0x45)},
         {false, true},
         {{kControl, 0}, {kPause, kPressed}}},
        {"the overrun report is no key", {Down(0xFF, 0xFF)}, {false}, {{0xFF, 0}}},
        {"F13", {Down(kF13, 0x64), Up(kF13, 0x64)}, {true, true}, {{kF13, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRawKeyState keys;
        std::vector<bool> changed;
        for (const TRawKeyboard& r : c.reports) changed.push_back(keys.Keyboard(r));
        EXPECT_EQ(changed, c.changed);
        for (const Answer& a : c.answers) EXPECT_EQ(keys.GetAsyncKeyState(a.vk), a.state) << a.vk;
    }
}

TEST(RawKeyState, MouseButtonsAreThePhysicalOnesSideButtonsIncluded) {
    // Each button has a flag for going down and the next higher bit for coming up, as 0x0040 and
    // 0x0080 for button 0x05.
    const struct {
        uint16_t down, up;
        int vk;
    } rows[] = {{0x0001, 0x0002, 0x01},
                {0x0004, 0x0008, 0x02},
                {0x0010, 0x0020, 0x04},
                {0x0040, 0x0080, 0x05},
                {0x0100, 0x0200, 0x06}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.vk);
        TRawKeyState keys;
        EXPECT_FALSE(keys.Mouse(0)) << "a move changes no button";
        EXPECT_TRUE(keys.Mouse(r.down));
        EXPECT_EQ(keys.GetAsyncKeyState(r.vk), kPressed);
        for (const auto& other : rows)
            EXPECT_TRUE(other.vk == r.vk || keys.GetAsyncKeyState(other.vk) == 0) << other.vk;
        EXPECT_TRUE(keys.Mouse(r.up));
        EXPECT_EQ(keys.GetAsyncKeyState(r.vk), 0);
        // The press before it was used up by the earlier question, so the 1 below can come from
        // this report alone: both flags leave the button up but marked as pressed.
        EXPECT_TRUE(keys.Mouse(static_cast<uint16_t>(r.down | r.up))) << "a click in one report";
        EXPECT_EQ(keys.GetAsyncKeyState(r.vk), 1);
    }
}

// What learning takes: the first press since the last taking (a repeat or a release is none),
// the sided key of a modifier, the make code and E0 handed to the namer, a mouse button too.
TEST(RawKeyState, TheFirstPressIsTakenNamedOnce) {
    TRawKeyState keys;
    std::vector<std::string> asked;
    keys.SetNamer([&asked](int vk, uint16_t make, bool e0) {
        asked.push_back(std::to_string(vk) + " " + std::to_string(make) + (e0 ? " E0" : ""));
        return "name " + std::to_string(vk);
    });
    EXPECT_EQ(keys.TakePress().code, 0);
    keys.Keyboard(Down(kControl, 0x1D, kRawKeyE0));
    keys.Keyboard(Down(kControl, 0x1D, kRawKeyE0));  // its repeat
    // A second key goes down while the first press still waits. It is dropped rather than queued,
    // which is why the next taking answers 0.
    keys.Keyboard(Down(0x51, 0x10));
    TKeyPress first = keys.TakePress();
    EXPECT_EQ(first.code, kRControl);
    EXPECT_EQ(first.name, "name 163");
    // 0xA3 is 163 and 0x1D is 29. One entry shows that neither the repeat nor the second key
    // reached the namer.
    EXPECT_EQ(asked, std::vector<std::string>{"163 29 E0"});
    keys.Keyboard(Up(0x51, 0x10));
    EXPECT_EQ(keys.TakePress().code, 0);
    keys.Mouse(0x0040);
    keys.Keyboard(Down(kEsc, 1));
    EXPECT_EQ(keys.TakePress().code, 0x05);
    EXPECT_EQ(keys.TakePress().code, 0);
}

TEST(RawKeyState, OutsideTheCodesAnswersZero) {
    TRawKeyState keys;
    // The codes run from 0 to 255; these two lie just outside either end.
    EXPECT_EQ(keys.GetAsyncKeyState(-1), 0);
    EXPECT_EQ(keys.GetAsyncKeyState(256), 0);
    EXPECT_TRUE(keys.FreshPressesOnly());
}

}  // namespace
}  // namespace brelvia
