// The hot key through the desktop's shortcut portal, with a double of the portal: what is
// bound for which row, how Activated and Deactivated read as the key state, the portal's going
// and coming back, and the input devices for a mouse-button row.
#include "hotkey/keystate_portal.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <string>
#include <vector>

#include "hotkey/hotkeys.h"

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

// The input devices of a mouse-button row: the buttons it holds down.
struct TDevicesDouble : IKeySource {
    int down = -1;
    int16_t GetAsyncKeyState(int vk) override { return vk == down ? kDownWent : 0; }
    int EventFd() const override { return -1; }
    void Pump() override {}
    bool Blind() const override { return false; }
};

class PortalTest : public testing::Test {
protected:
    std::vector<std::string> calls, said;
    TDevicesDouble* devices = nullptr;
    int devicesMade = 0;
    TKeyStatePortal keys{[this] {
                             ++devicesMade;
                             auto d = std::make_unique<TDevicesDouble>();
                             devices = d.get();
                             return d;
                         },
                         [this](const std::string& line) { said.push_back(line); }};

    void Attach(bool there = true) {
        keys.Attach(std::make_unique<TPortalDouble>(calls), there);
    }
    bool Woken() {
        pollfd p{keys.EventFd(), POLLIN, 0};
        const bool readable = poll(&p, 1, 0) == 1;
        keys.Pump();
        return readable;
    }
};

TEST(PortalTrigger, EveryKeyRowHasATriggerAndButtonsNone) {
    for (size_t row = 0; row < HotKeyCodes.size(); ++row) {
        const bool button = row == 0 || row == 1 || row == 3;
        EXPECT_EQ(PortalTrigger(HotKeyCodes[row]).empty(), button) << HotKeyNames[row];
    }
    const struct {
        int vk;
        const char* trigger;
    } cases[] = {{kEsc, "Escape"}, {kF12, "F12"}, {0x03, "CTRL+Break"}, {0x61, "KP_1"},
                 {0x10, "Shift_L"}};
    for (const auto& c : cases) EXPECT_EQ(PortalTrigger(c.vk), c.trigger) << c.vk;
}

TEST_F(PortalTest, TheRowsKeyIsBoundOnceAndAChangedRowInANewSession) {
    Attach();
    EXPECT_TRUE(calls.empty());  // no row yet
    keys.Want(kEsc);
    keys.Want(kEsc);
    keys.Want(kF12);
    EXPECT_EQ(calls, (std::vector<std::string>{"open push-to-talk|Escape", "close",
                                               "open push-to-talk|F12"}));
}

TEST_F(PortalTest, ActivatedAndDeactivatedReadAsTheKeysState) {
    Attach();
    keys.Want(kEsc);
    // (events since the last question, woken, answer): a press, a held key (a repeated
    // Activated is no new press), a release, a tap between two questions, a release and a press
    // in one go.
    const struct {
        std::vector<std::string> events;
        bool woken;
        int16_t answer;
    } steps[] = {{{"+"}, true, kDownWent},     {{"+"}, false, kKeyDownNow},
                 {{}, false, kKeyDownNow},     {{"-"}, true, 0},
                 {{"+", "-"}, true, 1},        {{"+"}, true, kDownWent},
                 {{"-", "+"}, true, kDownWent}, {{"-", "-"}, true, 0}};
    int n = 0;
    for (const auto& step : steps) {
        for (const std::string& e : step.events)
            e == "+" ? keys.OnActivated(kPortalShortcutId) : keys.OnDeactivated(kPortalShortcutId);
        EXPECT_EQ(Woken(), step.woken) << "step " << n;
        EXPECT_EQ(keys.GetAsyncKeyState(kEsc), step.answer) << "step " << n;
        ++n;
    }
    // Another shortcut's signal, and another key's question, are nothing.
    keys.OnActivated("other");
    EXPECT_EQ(keys.GetAsyncKeyState(kEsc), 0);
    keys.OnActivated(kPortalShortcutId);
    EXPECT_EQ(keys.GetAsyncKeyState(kF12), 0);
    EXPECT_TRUE(keys.FreshPressesOnly());
}

TEST_F(PortalTest, ARowChangedWhileHeldLeavesNothingDown) {
    Attach();
    keys.Want(kEsc);
    keys.OnActivated(kPortalShortcutId);
    keys.Want(kF12);
    EXPECT_EQ(keys.GetAsyncKeyState(kF12), 0);
    EXPECT_EQ(keys.GetAsyncKeyState(kEsc), 0);
    keys.OnDeactivated(kPortalShortcutId);  // the old session's release, late
    keys.OnActivated(kPortalShortcutId);
    EXPECT_EQ(keys.GetAsyncKeyState(kF12), kDownWent);
}

TEST_F(PortalTest, APortalGoneReleasesTheHeldKeyInventsNothingAndBindsAgainWhenBack) {
    Attach();
    keys.Want(kEsc);
    keys.OnActivated(kPortalShortcutId);
    ASSERT_EQ(keys.GetAsyncKeyState(kEsc), kDownWent);
    Woken();
    keys.OnGone();
    // Woken so that a line held by hold-to-talk is released at once.
    EXPECT_TRUE(Woken());
    EXPECT_EQ(keys.GetAsyncKeyState(kEsc), 0);
    keys.OnActivated(kPortalShortcutId);  // nothing is bound while it is gone
    EXPECT_EQ(keys.GetAsyncKeyState(kEsc), 0);
    keys.Want(kF12);  // the row changed meanwhile
    calls.clear();
    keys.OnBack();
    EXPECT_EQ(calls, (std::vector<std::string>{"open push-to-talk|F12"}));
    keys.OnActivated(kPortalShortcutId);
    EXPECT_EQ(keys.GetAsyncKeyState(kF12), kDownWent);
}

TEST_F(PortalTest, APortalNotThereAtStartIsBoundWhenItComes) {
    Attach(false);
    keys.Want(kEsc);
    EXPECT_TRUE(calls.empty());
    keys.OnBack();
    EXPECT_EQ(calls, (std::vector<std::string>{"open push-to-talk|Escape"}));
}

TEST_F(PortalTest, AMouseButtonRowIsReadFromTheInputDevicesSaidOnce) {
    Attach();
    keys.Want(kEsc);
    keys.Want(kLeftMouse);
    keys.Want(kRightMouse);
    EXPECT_EQ(calls, (std::vector<std::string>{"open push-to-talk|Escape", "close"}));
    ASSERT_EQ(devicesMade, 1);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("input devices"), std::string::npos) << said[0];
    devices->down = kRightMouse;
    EXPECT_EQ(keys.GetAsyncKeyState(kRightMouse), kDownWent);
    keys.Want(kEsc);
    keys.Want(kLeftMouse);
    EXPECT_EQ(devicesMade, 1);
    EXPECT_EQ(said.size(), 1u);
    EXPECT_EQ(calls.back(), "close");
}

TEST_F(PortalTest, WhatTheDesktopAssignsIsSaid) {
    Attach();
    keys.Want(kEsc);
    keys.OnBound(true, "Ctrl+Alt+T");
    keys.OnChanged("F9");
    ASSERT_EQ(said.size(), 2u);
    EXPECT_NE(said[0].find("Ctrl+Alt+T"), std::string::npos) << said[0];
    EXPECT_NE(said[1].find("F9"), std::string::npos) << said[1];
}

}  // namespace
}  // namespace brelvia
