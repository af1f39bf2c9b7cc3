// The X11 key state against a real X server (Xvfb), keys and buttons pressed through XTest.
#include "hotkey/keystate_x11.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "hotkey/learnkey.h"
#include "tests/hotkey/xvfb.h"

// Xlib comes last: its macros (None, Bool, ...) would break gtest's templates.
// clang-format off
#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <poll.h>
#include <X11/keysym.h>
#include <X11/XF86keysym.h>
// clang-format on

namespace brelvia {
namespace {

constexpr int VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_MBUTTON = 0x04;
constexpr int VK_SHIFT = 0x10, VK_ESCAPE = 0x1B, VK_END = 0x23, VK_NUMPAD1 = 0x61;
constexpr int VK_LSHIFT = 0xA0, VK_RSHIFT = 0xA1;
constexpr int kXButton1 = 0x05, kXButton2 = 0x06, kF13 = 0x7C, kF24 = 0x87;

class KeyStateX11 : public ::testing::Test {
protected:
    // The key state gets no display argument, so DISPLAY has to name the private server before it
    // is constructed. Input goes in through a second connection, FInput, as it would from another
    // program.
    void SetUp() override {
        if (FServer.Display().empty()) GTEST_SKIP() << "Xvfb is not available";
        setenv("DISPLAY", FServer.Display().c_str(), 1);
        FInput = XOpenDisplay(FServer.Display().c_str());
        ASSERT_NE(FInput, nullptr);
        FKeys = std::make_unique<TKeyStateX11>();
    }
    // Also runs after a skipped or failed SetUp, when FInput may still be null. Both connections
    // go before FServer ends the server, because Xlib by default exits the process when a server
    // vanishes under it.
    void TearDown() override {
        FKeys.reset();
        if (FInput) XCloseDisplay(FInput);
    }

    void Key(KeySym sym, bool down) {
        const KeyCode code = XKeysymToKeycode(FInput, sym);
        ASSERT_NE(code, 0) << "no keycode for " << XKeysymToString(sym);
        XTestFakeKeyEvent(FInput, code, down, CurrentTime);
        XSync(FInput, False);
    }
    void RawKey(KeyCode code, bool down) {
        XTestFakeKeyEvent(FInput, code, down, CurrentTime);
        XSync(FInput, False);
    }
    KeyCode NamedKeycode(const char* name) {
        KeyCode found = 0;
        XkbDescPtr desc = XkbGetMap(FInput, 0, XkbUseCoreKbd);
        if (!desc || XkbGetNames(FInput, XkbKeyNamesMask, desc) != Success) return 0;
        for (int code = desc->min_key_code; desc->names && code <= desc->max_key_code; ++code)
            if (std::strncmp(desc->names->keys[code].name, name, XkbKeyNameLength) == 0)
                found = static_cast<KeyCode>(code);
        XkbFreeKeyboard(desc, 0, True);
        return found;
    }
    // A keycode without any keysym, and not one of the function keys' names.
    KeyCode SpareKeycode() {
        int lo = 0, hi = 0, per = 0;
        XDisplayKeycodes(FInput, &lo, &hi);
        for (int code = hi; code >= lo; --code) {
            KeySym* syms = XGetKeyboardMapping(FInput, static_cast<KeyCode>(code), 1, &per);
            bool empty = true;
            for (int i = 0; syms && i < per; ++i) empty = empty && syms[i] == NoSymbol;
            if (syms) XFree(syms);
            if (empty && code < 191) return static_cast<KeyCode>(code);
        }
        return 0;
    }
    void Tap(KeySym sym) {
        Key(sym, true);
        Key(sym, false);
    }
    void Button(unsigned button, bool down) {
        XTestFakeButtonEvent(FInput, button, down, CurrentTime);
        XSync(FInput, False);
    }
    int16_t Ask(int vk) { return FKeys->GetAsyncKeyState(vk); }

    test::TXvfb FServer;
    Display* FInput = nullptr;
    std::unique_ptr<TKeyStateX11> FKeys;
};

TEST_F(KeyStateX11, HeldKeyIsDownAtEveryQuestion) {
    EXPECT_EQ(Ask(VK_ESCAPE), 0);
    Key(XK_Escape, true);
    EXPECT_NE(Ask(VK_ESCAPE), 0);
    EXPECT_LT(Ask(VK_ESCAPE), 0) << "the down bit is the sign bit";
    Key(XK_Escape, false);
    EXPECT_EQ(Ask(VK_ESCAPE), 0);
}

// The answer 1 has just the low bit, pressed since the last question; the sign bit is clear
// because the key is up again. Asking uses the press up, hence the 0.
TEST_F(KeyStateX11, TapBetweenTwoQuestionsAnswersOnceThenZero) {
    Ask(VK_ESCAPE);
    Tap(XK_Escape);
    EXPECT_EQ(Ask(VK_ESCAPE), 1);
    EXPECT_EQ(Ask(VK_ESCAPE), 0);
}

// While nobody asks (VOX on), the owner pumps the connection as it turns readable; a press
// taken in that way still counts at the next question.
TEST_F(KeyStateX11, PumpedPressesStillCountAtTheNextQuestion) {
    Ask(VK_ESCAPE);
    Tap(XK_Escape);
    pollfd pfd{FKeys->ConnectionFd(), POLLIN, 0};
    ASSERT_EQ(poll(&pfd, 1, 10000), 1) << "the press never reached the connection";
    FKeys->Pump();
    pfd.revents = 0;
    EXPECT_EQ(poll(&pfd, 1, 0), 0) << "Pump left the connection readable";
    EXPECT_EQ(Ask(VK_ESCAPE), 1);
}

// Asking about End must not use up the Escape press, even if that question is the one that reads
// it from the connection.
TEST_F(KeyStateX11, EachKeyKeepsItsOwnPressSinceItsOwnQuestion) {
    Tap(XK_Escape);
    EXPECT_EQ(Ask(VK_END), 0);
    EXPECT_EQ(Ask(VK_ESCAPE), 1);
}

TEST_F(KeyStateX11, ShiftAnswersEitherSideTheSidedOnesOnlyTheirOwn) {
    Key(XK_Shift_R, true);
    EXPECT_NE(Ask(VK_SHIFT), 0);
    EXPECT_NE(Ask(VK_RSHIFT), 0);
    EXPECT_EQ(Ask(VK_LSHIFT), 0);
    Key(XK_Shift_R, false);
    Key(XK_Shift_L, true);
    EXPECT_NE(Ask(VK_SHIFT), 0);
    EXPECT_NE(Ask(VK_LSHIFT), 0);
    Key(XK_Shift_L, false);
}

TEST_F(KeyStateX11, KeypadDigitNeedsNumLockOtherwiseItIsTheGreyKey) {
    // Num Lock starts off: the keypad's 1 is End.
    Key(XK_KP_1, true);
    EXPECT_EQ(Ask(VK_NUMPAD1), 0);
    EXPECT_NE(Ask(VK_END), 0);
    Key(XK_KP_1, false);
    // Num Lock toggles on a full tap. The same physical key then answers as VK_NUMPAD1 instead of
    // VK_END.
    Tap(XK_Num_Lock);
    Key(XK_KP_1, true);
    EXPECT_NE(Ask(VK_NUMPAD1), 0);
    EXPECT_EQ(Ask(VK_END), 0);
    Key(XK_KP_1, false);
    Tap(XK_Num_Lock);
}

TEST_F(KeyStateX11, MouseButtonsByPhysicalPosition) {
    Button(1, true);
    EXPECT_NE(Ask(VK_LBUTTON), 0);
    EXPECT_EQ(Ask(VK_RBUTTON), 0);
    EXPECT_EQ(Ask(VK_MBUTTON), 0);
    Button(1, false);
    EXPECT_EQ(Ask(VK_LBUTTON), 0);
    Button(3, true);
    Button(3, false);
    EXPECT_EQ(Ask(VK_RBUTTON), 1);
}

// Past the core protocol's five buttons: held, tapped, and neither is the other nor the middle.
TEST_F(KeyStateX11, SideButtonsHeldAndTapped) {
    const struct {
        unsigned button;
        int vk, other;
    } rows[] = {{8, kXButton1, kXButton2}, {9, kXButton2, kXButton1}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.button);
        Ask(r.vk);
        Button(r.button, true);
        EXPECT_LT(Ask(r.vk), 0) << "down now";
        EXPECT_EQ(Ask(r.other), 0);
        EXPECT_EQ(Ask(VK_MBUTTON), 0);
        Button(r.button, false);
        EXPECT_EQ(Ask(r.vk), 0);
        Button(r.button, true);
        Button(r.button, false);
        EXPECT_EQ(Ask(r.vk), 1) << "a tap between two questions";
        EXPECT_EQ(Ask(r.other), 0);
    }
}

// The kernel's F13 reaches X as the key named <FK13>, which the usual layout calls XF86Tools;
// a layout that gives some key the keysym F24 makes that key F24.
TEST_F(KeyStateX11, F13ByTheKeysNameF24ByItsKeysym) {
    const KeyCode spare = SpareKeycode();
    ASSERT_NE(spare, 0);
    KeySym f24 = XK_F24;
    XChangeKeyboardMapping(FInput, spare, 1, &f24, 1);
    XSync(FInput, False);
    const struct {
        KeyCode code;
        int vk, other;
    } rows[] = {{NamedKeycode("FK13"), kF13, kF24}, {spare, kF24, kF13}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.vk);
        ASSERT_NE(r.code, 0);
        Ask(r.vk);  // takes in the new mapping
        RawKey(r.code, true);
        EXPECT_LT(Ask(r.vk), 0);
        EXPECT_EQ(Ask(r.other), 0);
        RawKey(r.code, false);
        EXPECT_EQ(Ask(r.vk), 0);
        RawKey(r.code, true);
        RawKey(r.code, false);
        EXPECT_EQ(Ask(r.vk), 1);
    }
    KeySym none = NoSymbol;
    XChangeKeyboardMapping(FInput, spare, 1, &none, 1);
    XSync(FInput, False);
}

// Learning: the first press since the last taking, a key of the table as its virtual key, any
// other by its kernel code (keycode - 8) and keysym name, a side button too; the wheel is none.
// A learned key then answers by that code.
TEST_F(KeyStateX11, TheFirstPressIsTakenAndALearnedKeyAnswersByItsCode) {
    const struct {
        const char* what;
        std::function<void()> press;
        int code;
        const char* name;
    } cases[] = {
        {"a key no row has", [this] { Tap(XF86XK_Calculator); }, kEvCodeBase + 140,
         "XF86Calculator"},
        {"a key of a row", [this] { Tap(XK_End); }, VK_END, "End"},
        {"a keypad digit without Num Lock: the grey key's row", [this] { Tap(XK_KP_End); }, VK_END,
         "KP_End"},
        {"the wheel, then a side button",
         [this] {
             for (unsigned b : {4u, 5u, 8u}) Button(b, true), Button(b, false);
         },
         kXButton1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FKeys->TakePress().code, 0);
        c.press();
        Tap(XK_Escape);  // after the first: never taken
        const TKeyPress press = FKeys->TakePress();
        EXPECT_EQ(press.code, c.code);
        EXPECT_EQ(press.name, c.name);
    }
    const int calculator = kEvCodeBase + 140;
    Ask(calculator);
    Key(XF86XK_Calculator, true);
    EXPECT_EQ(Ask(calculator), static_cast<int16_t>(0x8001));
    Key(XF86XK_Calculator, false);
    EXPECT_EQ(Ask(calculator), 0);
}

// XTest presses physical buttons, while the server reports them through the pointer mapping. With
// entries 0 and 2 swapped, physical button 1 arrives as logical 3 and still has to answer as
// VK_LBUTTON.
TEST_F(KeyStateX11, SwappedButtonsStillMeanThePhysicalLeftOne) {
    unsigned char map[32];
    const int n = XGetPointerMapping(FInput, map, sizeof map);
    ASSERT_GE(n, 3);
    std::swap(map[0], map[2]);
    ASSERT_EQ(XSetPointerMapping(FInput, map, n), MappingSuccess);
    XSync(FInput, False);
    Ask(VK_LBUTTON);  // takes in the new mapping
    Button(1, true);
    EXPECT_NE(Ask(VK_LBUTTON), 0);
    EXPECT_EQ(Ask(VK_RBUTTON), 0);
    Button(1, false);
    // A second click between questions checks the pressed-since bit under the swap as well as the
    // down bit: left answers 1, right stays 0.
    Button(1, true);
    Button(1, false);
    EXPECT_EQ(Ask(VK_RBUTTON), 0);
    EXPECT_EQ(Ask(VK_LBUTTON), 1);
}

TEST(KeyStateX11NoDisplay, EveryQuestionAnswersZero) {
    unsetenv("DISPLAY");
    TKeyStateX11 keys;
    for (int vk : {VK_LBUTTON, VK_ESCAPE, VK_SHIFT, VK_NUMPAD1, 0xFB})
        EXPECT_EQ(keys.GetAsyncKeyState(vk), 0) << vk;
}

}  // namespace
}  // namespace brelvia
