// The hot key through the desktop's shortcut portal, with a double of the portal: what is
// bound for which row, how Activated and Deactivated read as the key state, the portal's going
// and coming back, and the input devices for a mouse-button row, a learned key and learning.
#include "hotkey/keystate_portal.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <string>
#include <utility>
#include <vector>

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

// The input devices of a mouse-button row: the buttons it holds down, the press it took in.
struct TDevicesDouble : IKeySource {
    int down = -1;
    TKeyPress press;
    int16_t GetAsyncKeyState(int vk) override { return vk == down ? kDownWent : 0; }
    TKeyPress TakePress() override { return std::exchange(press, {}); }
    int EventFd() const override { return -1; }
    void Pump() override {}
    bool Blind() const override { return false; }
};

class PortalTest : public testing::Test {
protected:
    std::vector<std::string> FCalls, FSaid;
    TDevicesDouble* FDevices = nullptr;
    int FDevicesMade = 0;
    TKeyStatePortal FKeys{[this] {
                              ++FDevicesMade;
                              auto d = std::make_unique<TDevicesDouble>();
                              FDevices = d.get();
                              return d;
                          },
                          [this](const std::string& line) { FSaid.push_back(line); }};

    void Attach(bool there = true) { FKeys.Attach(std::make_unique<TPortalDouble>(FCalls), there); }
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
        for (const std::string& e : step.events)
            e == "+" ? FKeys.OnActivated(kPortalShortcutId)
                     : FKeys.OnDeactivated(kPortalShortcutId);
        EXPECT_EQ(Woken(), step.woken) << "step " << n;
        EXPECT_EQ(FKeys.GetAsyncKeyState(kEsc), step.answer) << "step " << n;
        ++n;
    }
    // Another shortcut's signal, and another key's question, are nothing.
    FKeys.OnActivated("other");
    EXPECT_EQ(FKeys.GetAsyncKeyState(kEsc), 0);
    FKeys.OnActivated(kPortalShortcutId);
    EXPECT_EQ(FKeys.GetAsyncKeyState(kF12), 0);
    EXPECT_TRUE(FKeys.FreshPressesOnly());
}

TEST_F(PortalTest, ARowChangedWhileHeldLeavesNothingDown) {
    Attach();
    FKeys.Want(kEsc);
    FKeys.OnActivated(kPortalShortcutId);
    FKeys.Want(kF12);
    EXPECT_EQ(FKeys.GetAsyncKeyState(kF12), 0);
    EXPECT_EQ(FKeys.GetAsyncKeyState(kEsc), 0);
    FKeys.OnDeactivated(kPortalShortcutId);  // the old session's release, late
    FKeys.OnActivated(kPortalShortcutId);
    EXPECT_EQ(FKeys.GetAsyncKeyState(kF12), kDownWent);
}

TEST_F(PortalTest, APortalGoneReleasesTheHeldKeyInventsNothingAndBindsAgainWhenBack) {
    Attach();
    FKeys.Want(kEsc);
    FKeys.OnActivated(kPortalShortcutId);
    ASSERT_EQ(FKeys.GetAsyncKeyState(kEsc), kDownWent);
    Woken();
    FKeys.OnGone();
    // Woken so that a line held by hold-to-talk is released at once.
    EXPECT_TRUE(Woken());
    EXPECT_EQ(FKeys.GetAsyncKeyState(kEsc), 0);
    FKeys.OnActivated(kPortalShortcutId);  // nothing is bound while it is gone
    EXPECT_EQ(FKeys.GetAsyncKeyState(kEsc), 0);
    FKeys.Want(kF12);  // the row changed meanwhile
    FCalls.clear();
    FKeys.OnBack();
    EXPECT_EQ(FCalls, (std::vector<std::string>{"open push-to-talk|F12"}));
    FKeys.OnActivated(kPortalShortcutId);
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
    EXPECT_NE(FSaid[0].find("input devices"), std::string::npos) << FSaid[0];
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

}  // namespace
}  // namespace brelvia
