// The hot key through the desktop's shortcut portal, with a double of the portal: what is
// bound for which row, how Activated and Deactivated read as the key state, the portal's going
// and coming back, and the input devices for a mouse-button row, a learned key and learning.
#include "hotkey/keystate_portal.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/language.h"
#include "hotkey/hotkeys.h"
#include "hotkey/learnkey.h"

namespace brelvia {
namespace {

constexpr int kEsc = 0x1B, kF12 = 0x7B, kLeftMouse = 0x01, kRightMouse = 0x02;
constexpr int16_t kDownWent = static_cast<int16_t>(0x8001);

struct TPortalDouble : IShortcutPortal {
    std::vector<std::string>& calls;
    explicit TPortalDouble(std::vector<std::string>& log) : calls(log) {}
    void Open(const TPortalShortcut& s) override {
        calls.push_back("open " + s.id + "|" + s.trigger);
    }
    void Close() override { calls.push_back("close"); }
};

// The input devices of a mouse-button row, or the X server the release of a key is read from:
// the key or button it holds down, the press it took in, and its descriptor (-1: it cannot wake
// the program).
struct TDevicesDouble : IKeySource {
    int down = -1;
    int fd = -1;
    bool blind = false;
    TKeyPress press;
    int16_t GetAsyncKeyState(int vk) override { return vk == down ? kDownWent : 0; }
    TKeyPress TakePress() override { return std::exchange(press, {}); }
    int EventFd() const override { return fd; }
    void Pump() override {}
    bool Blind() const override { return blind; }
};

class PortalTest : public testing::Test {
protected:
    std::vector<std::string> FCalls, FSaid;
    TDevicesDouble* FDevices = nullptr;
    int FDevicesMade = 0;
    uint64_t FAt = 0;
    TKeyStatePortal FKeys{[this] {
                              ++FDevicesMade;
                              auto d = std::make_unique<TDevicesDouble>();
                              FDevices = d.get();
                              return d;
                          },
                          [] { return std::make_unique<TDevicesDouble>(); },
                          [this](const std::string& line) { FSaid.push_back(line); }};

    void Attach(bool there = true) { FKeys.Attach(std::make_unique<TPortalDouble>(FCalls), there); }
    // The desktop's signals, each at a moment of its own unless given one.
    void Activated(uint64_t at = 0) { FKeys.OnActivated(kPortalShortcutId, at ? at : ++FAt); }
    void Deactivated(uint64_t at = 0) { FKeys.OnDeactivated(kPortalShortcutId, at ? at : ++FAt); }
    bool Woken() {
        pollfd p{FKeys.EventFd(), POLLIN, 0};
        const bool readable = poll(&p, 1, 0) == 1;
        FKeys.Pump();
        return readable;
    }
};

TEST(PortalTrigger, EveryKeyRowHasATriggerAndButtonsNone) {
    for (size_t row = 0; row < HotKeyCodes.size(); ++row) {
        const bool button = row == 0 || row == 1 || row == 3 || row == 70 || row == 71;
        EXPECT_EQ(PortalTrigger(HotKeyCodes[row]).empty(), button) << HotKeyNames[row];
    }
    const struct {
        int vk;
        const char* trigger;
    } cases[] = {{kEsc, "Escape"},     {kF12, "F12"},  {0x7C, "F13"},    {0x87, "F24"},
                 {0x03, "CTRL+Break"}, {0x61, "KP_1"}, {0x10, "Shift_L"}};
    for (const auto& c : cases) EXPECT_EQ(PortalTrigger(c.vk), c.trigger) << c.vk;
}

TEST_F(PortalTest, TheRowsKeyIsBoundOnceAndAChangedRowInANewSession) {
    Attach();
    EXPECT_TRUE(FCalls.empty());  // no row yet
    FKeys.Want(kEsc);
    FKeys.Want(kEsc);
    FKeys.Want(kF12);
    EXPECT_EQ(FCalls, (std::vector<std::string>{"open push-to-talk|Escape", "close",
                                                "open push-to-talk|F12"}));
}

TEST_F(PortalTest, ActivatedAndDeactivatedReadAsTheKeysState) {
    Attach();
    FKeys.Want(kEsc);
    // (events since the last question, woken, answer): a press, a held key (a repeated
    // Activated is no new press), a release, a tap between two questions, a release and a press
    // in one go.
    const struct {
        std::vector<std::string> events;
        bool woken;
        int16_t answer;
    } steps[] = {{{"+"}, true, kDownWent},      {{"+"}, false, kKeyDownNow},
                 {{}, false, kKeyDownNow},      {{"-"}, true, 0},
                 {{"+", "-"}, true, 1},         {{"+"}, true, kDownWent},
                 {{"-", "+"}, true, kDownWent}, {{"-", "-"}, true, 0}};
    int n = 0;
    for (const auto& step : steps) {
        for (const std::string& e : step.events) e == "+" ? Activated() : Deactivated();
        EXPECT_EQ(Woken(), step.woken) << "step " << n;
        EXPECT_EQ(FKeys.GetAsyncKeyState(kEsc), step.answer) << "step " << n;
        ++n;
    }
    // Another shortcut's signal, and another key's question, are nothing.
    FKeys.OnActivated("other", ++FAt);
    EXPECT_EQ(FKeys.GetAsyncKeyState(kEsc), 0);
    Activated();
    EXPECT_EQ(FKeys.GetAsyncKeyState(kF12), 0);
    EXPECT_TRUE(FKeys.FreshPressesOnly());
}

TEST_F(PortalTest, ARowChangedWhileHeldLeavesNothingDown) {
    Attach();
    FKeys.Want(kEsc);
    Activated();
    FKeys.Want(kF12);
    EXPECT_EQ(FKeys.GetAsyncKeyState(kF12), 0);
    EXPECT_EQ(FKeys.GetAsyncKeyState(kEsc), 0);
    Deactivated();  // the old session's release, late
    Activated();
    EXPECT_EQ(FKeys.GetAsyncKeyState(kF12), kDownWent);
}

TEST_F(PortalTest, APortalGoneReleasesTheHeldKeyInventsNothingAndBindsAgainWhenBack) {
    Attach();
    FKeys.Want(kEsc);
    Activated();
    ASSERT_EQ(FKeys.GetAsyncKeyState(kEsc), kDownWent);
    Woken();
    FKeys.OnGone();
    // Woken so that a line held by hold-to-talk is released at once.
    EXPECT_TRUE(Woken());
    EXPECT_EQ(FKeys.GetAsyncKeyState(kEsc), 0);
    Activated();  // nothing is bound while it is gone
    EXPECT_EQ(FKeys.GetAsyncKeyState(kEsc), 0);
    FKeys.Want(kF12);  // the row changed meanwhile
    FCalls.clear();
    FKeys.OnBack();
    EXPECT_EQ(FCalls, (std::vector<std::string>{"open push-to-talk|F12"}));
    Activated();
    EXPECT_EQ(FKeys.GetAsyncKeyState(kF12), kDownWent);
}

TEST_F(PortalTest, APortalNotThereAtStartIsBoundWhenItComes) {
    Attach(false);
    FKeys.Want(kEsc);
    EXPECT_TRUE(FCalls.empty());
    FKeys.OnBack();
    EXPECT_EQ(FCalls, (std::vector<std::string>{"open push-to-talk|Escape"}));
}

TEST_F(PortalTest, AMouseButtonRowIsReadFromTheInputDevicesSaidOnce) {
    Attach();
    FKeys.Want(kEsc);
    FKeys.Want(kLeftMouse);
    FKeys.Want(kRightMouse);
    EXPECT_EQ(FCalls, (std::vector<std::string>{"open push-to-talk|Escape", "close"}));
    ASSERT_EQ(FDevicesMade, 1);
    ASSERT_EQ(FSaid.size(), 1u);
    EXPECT_NE(InLanguage(FSaid[0], TLanguage::English).find("read from the input devices"),
              std::string::npos)
        << FSaid[0];
    FDevices->down = kRightMouse;
    EXPECT_EQ(FKeys.GetAsyncKeyState(kRightMouse), kDownWent);
    FKeys.Want(kEsc);
    FKeys.Want(kLeftMouse);
    EXPECT_EQ(FDevicesMade, 1);
    EXPECT_EQ(FSaid.size(), 1u);
    EXPECT_EQ(FCalls.back(), "close");
}

// Learning reads the input devices (the portal tells only of its one shortcut), and a learned
// key without a virtual key is read from them as a mouse button is: no session binds it.
TEST_F(PortalTest, LearningAndALearnedKeyAreReadFromTheInputDevices) {
    constexpr int kLearned = kEvCodeBase + 0x100;  // BTN_0
    Attach();
    FKeys.Want(kEsc);
    EXPECT_EQ(FKeys.TakePress().code, 0);
    ASSERT_EQ(FDevicesMade, 1);
    FDevices->press = {kLearned, "BTN_0"};
    EXPECT_EQ(FKeys.TakePress().name, "BTN_0");
    FKeys.Want(kLearned);
    EXPECT_EQ(FCalls, (std::vector<std::string>{"open push-to-talk|Escape", "close"}));
    FDevices->down = kLearned;
    EXPECT_EQ(FKeys.GetAsyncKeyState(kLearned), kDownWent);
    EXPECT_EQ(FDevicesMade, 1);
    EXPECT_EQ(FSaid.size(), 1u);
}

TEST_F(PortalTest, WhatTheDesktopAssignsIsSaid) {
    Attach();
    FKeys.Want(kEsc);
    FKeys.OnBound(true, "Ctrl+Alt+T");
    FKeys.OnChanged("F9");
    ASSERT_EQ(FSaid.size(), 2u);
    EXPECT_NE(FSaid[0].find("Ctrl+Alt+T"), std::string::npos) << FSaid[0];
    EXPECT_NE(FSaid[1].find("F9"), std::string::npos) << FSaid[1];
}

// kglobalaccel on X11 sends each Deactivated at its Activated's timestamp, the key held or not:
// found out at the first, said once; the release is then read from the X server where it can
// wake the program, else hold to talk toggles at each press.
TEST(PortalHeld, AReleaseAtThePressesMomentIsFoundOutOnceAndTheReleaseReadElsewhere) {
    const struct {
        const char* name;
        bool blind, wakes;
        const char* said;
        bool tellsHeld;
        int16_t whileHeld;  // the answer after the press and its release at one moment
    } cases[] = {
        {"X server", false, true, "the release is read from the X server", true, kDownWent},
        {"no display", true, true, "each press toggles", false, 1},
        {"no raw events", false, false, "each press toggles", false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int wake = eventfd(0, EFD_CLOEXEC);
        TDevicesDouble* server = nullptr;  // the X server the program reads, where it does
        int made = 0;
        std::vector<std::string> said, calls;
        TKeyStatePortal keys{[] { return std::make_unique<TDevicesDouble>(); },
                             [&] {
                                 ++made;
                                 auto x = std::make_unique<TDevicesDouble>();
                                 x->blind = c.blind;
                                 x->fd = c.wakes ? wake : -1;
                                 x->down = kEsc;  // held when it is found out
                                 if (c.tellsHeld) server = x.get();
                                 return x;
                             },
                             [&](const std::string& line) { said.push_back(line); }};
        keys.Attach(std::make_unique<TPortalDouble>(calls), true);
        keys.Want(kEsc);
        for (uint64_t at : {1000u, 2000u}) {
            if (server) server->down = kEsc;
            keys.OnActivated(kPortalShortcutId, at);
            keys.OnDeactivated(kPortalShortcutId, at);
            keys.OnActivated(kPortalShortcutId, at + 40);  // the X server's auto-repeat
            keys.OnDeactivated(kPortalShortcutId, at + 40);
            EXPECT_EQ(keys.GetAsyncKeyState(kEsc), c.whileHeld) << at;
            if (server) server->down = -1;  // the key comes up
            EXPECT_EQ(keys.GetAsyncKeyState(kEsc), 0) << at;
        }
        EXPECT_EQ(made, 1);
        EXPECT_EQ(keys.TellsHeld(), c.tellsHeld);
        ASSERT_EQ(said.size(), 1u);
        // Said in Russian, the program's own language, and whole in English.
        EXPECT_EQ(said[0].rfind("горячая клавиша: портал рабочего стола", 0), 0u) << said[0];
        const std::string english = InLanguage(said[0], TLanguage::English);
        EXPECT_EQ(english.rfind("hot key: the desktop portal reports each release at its press, "
                                "so it cannot tell a held key: ",
                                0),
                  0u)
            << english;
        EXPECT_NE(english.find(c.said), std::string::npos) << english;
        EXPECT_EQ(keys.Notes(), (TKeySourceNotes{false, true, c.tellsHeld}));
        close(wake);
    }
}

// Whether the desktop bound the row's shortcut to a key, as its answers and changes tell; a
// mouse-button row binds nothing and so lacks nothing. Each change wakes the program.
TEST_F(PortalTest, AShortcutBoundToNoKeyIsANote) {
    Attach();
    FKeys.Want(kEsc);
    EXPECT_EQ(FKeys.Notes(), TKeySourceNotes{});
    const struct {
        std::function<void()> event;
        bool noKey;
    } steps[] = {{[&] { FKeys.OnBound(true, ""); }, true},
                 {[&] { FKeys.OnChanged("F9"); }, false},
                 {[&] { FKeys.OnChanged(""); }, true},
                 {[&] { FKeys.Want(kLeftMouse); }, false},
                 {[&] { FKeys.Want(kEsc); }, false},
                 {[&] { FKeys.OnBound(false, ""); }, true},
                 {[&] { FKeys.OnBound(true, "Escape"); }, false}};
    int n = 0;
    for (const auto& step : steps) {
        Woken();
        const bool before = FKeys.Notes().noKeyBound;
        step.event();
        EXPECT_EQ(FKeys.Notes().noKeyBound, step.noKey) << "step " << n;
        EXPECT_EQ(Woken(), before != step.noKey) << "step " << n;
        ++n;
    }
}

}  // namespace
}  // namespace brelvia
