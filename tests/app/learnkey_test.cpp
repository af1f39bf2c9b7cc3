// Learning a hot key: the rule that takes the first press after the last row was chosen, what
// HotKeyLearned= holds, and the main window over the doubles: learned, keying, stored beside a
// row older programs read, and chosen again at the next start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/messages.h"
#include "hotkey/learnkey.h"
#include "tests/app/doubles.h"
#include "tests/support/fake_clock.h"

namespace brelvia {
namespace {

constexpr int kEscRow = 13;
constexpr int kF5 = 0x74, kF5Row = 52;
constexpr int kKpMultiplyEv = kEvCodeBase + 55;  // KEY_KPASTERISK, past the table's codes
constexpr int16_t kDownAndWent = static_cast<int16_t>(0x8001);
constexpr int16_t kUpWent = 1;

using TOutcome = TKeyLearner::TOutcome;

struct TLearnStep {
    int64_t at;                     // ms
    std::vector<TKeyPress> before;  // what the key state took in just before this poll
    TOutcome outcome;
};

struct TLearnCase {
    const char* name;
    std::vector<TKeyPress> beforeArming;
    std::vector<TLearnStep> polls;
    TLearnedKey learned;  // after the last poll
};

const TLearnCase kLearnCases[] = {
    {"the first press after arming is taken, a later one is not",
     {},
     {{100, {}, TOutcome::Waiting},
      {200, {{kKpMultiplyEv, "KP_Multiply"}, {0x41, "A"}}, TOutcome::Learned},
      {300, {}, TOutcome::Idle}},
     {kKpMultiplyEv, "KP_Multiply"}},
    {"the press that chose the row is none of the operator's",
     {{0x01, "Left mouse button"}},
     {{100, {}, TOutcome::Waiting}},
     {}},
    {"Esc cancels, and what follows it is not learned",
     {},
     {{100, {{kVkEscape, "Esc"}, {kF5, "F5"}}, TOutcome::Cancelled}, {200, {}, TOutcome::Idle}},
     {}},
    {"a key the system gives no name is named by its code",
     {},
     {{100, {{kEvCodeBase + 183, ""}}, TOutcome::Learned}},
     {kEvCodeBase + 183, "Key 183"}},
    {"nothing pressed in time gives up",
     {},
     {{kLearnTimeoutMs - 1, {}, TOutcome::Waiting}, {kLearnTimeoutMs, {}, TOutcome::TimedOut}},
     {}},
    {"a press that the late poll finds still counts",
     {},
     {{kLearnTimeoutMs + 500, {{kF5, "F5"}}, TOutcome::Learned}},
     {kF5, "F5"}},
};

TEST(KeyLearner, TakesTheFirstPressAfterArmingUntilEscOrTheTimeOut) {
    for (const TLearnCase& c : kLearnCases) {
        SCOPED_TRACE(c.name);
        test::TFakeKeyState keys;
        TKeyLearner learner(keys);
        EXPECT_EQ(learner.Poll(0), TOutcome::Idle);
        keys.presses.assign(c.beforeArming.begin(), c.beforeArming.end());
        learner.Arm(0);
        for (const TLearnStep& step : c.polls) {
            keys.presses.insert(keys.presses.end(), step.before.begin(), step.before.end());
            EXPECT_EQ(learner.Poll(step.at), step.outcome) << step.at;
        }
        EXPECT_EQ(learner.Learned(), c.learned);
    }
}

TEST(KeyLearner, WhileNotArmedNoPressIsTaken) {
    test::TFakeKeyState keys;
    TKeyLearner learner(keys);
    keys.presses = {{kF5, "F5"}};
    EXPECT_EQ(learner.Poll(0), TOutcome::Idle);
    learner.Arm(0);
    learner.Cancel();
    EXPECT_FALSE(learner.Armed());
    keys.presses = {{kF5, "F5"}};
    EXPECT_EQ(learner.Poll(10), TOutcome::Idle);
    EXPECT_EQ(keys.presses.size(), 1u);
}

TEST(LearnedKeyText, ReadsBackWhatItWritesAndNothingElse) {
    for (const TLearnedKey& key :
         {TLearnedKey{0x6A, "Multiply"}, TLearnedKey{kEvCodeBase + 191, "XF86Tools"},
          TLearnedKey{0x51, "Q key, on the left"}}) {
        TLearnedKey read;
        EXPECT_TRUE(ParseLearnedKey(LearnedKeyText(key), read)) << LearnedKeyText(key);
        EXPECT_EQ(read, key);
    }
    for (const char* text : {"", "vk", "vk 106", "vk 0 None", "vk 256 Big", "ev 768 Big",
                             "ev -3 Minus", "key 106 Multiply", "vk x6A Multiply"}) {
        TLearnedKey read{7, "kept"};
        EXPECT_FALSE(ParseLearnedKey(text, read)) << text;
        EXPECT_EQ(read, (TLearnedKey{7, "kept"})) << text;
    }
}

// The window over the doubles, started from a file with the hot key on `row`.
struct TLearnRig {
    void Start(int row, const std::string& learned = "") {
        rig.profile.exists = true;
        rig.profile.values["HotKey"] = std::to_string(row);
        if (!learned.empty()) rig.profile.values["HotKeyLearned"] = learned;
        rig.frm.SetClock(clock);
        rig.frm.FormCreate();
    }
    void Choose(int row) {
        rig.frm.view.hotKeyIndex = row;
        rig.frm.cbHotKeyChange();
    }
    // The key goes down (it has been pressed since the last question) and up.
    void Press(int code, const std::string& name) {
        rig.keys.presses.push_back({code, name});
        rig.keys.state[code] = kDownAndWent;
        rig.frm.sTimerTimer();
        rig.keys.state[code] = 0;
        rig.frm.sTimerTimer();
    }
    // A tap of a key the hot key asks about.
    void Tap(int code) {
        rig.keys.state[code] = kUpWent;
        rig.frm.sTimerTimer();
        rig.keys.state[code] = 0;
    }
    const TView& View() const { return rig.frm.view; }

    test::Rig rig;
    test::TFakeClock clock;
};

class LearnKeyWindow : public ::testing::Test, public TLearnRig {};

TEST_F(LearnKeyWindow, ALearnedKeyKeysIsStoredBesideTheOldRowAndIsChosenAgainAtTheStart) {
    Start(kEscRow);
    Choose(LearnKeyRow(false));
    EXPECT_EQ(View().trayMessage, msg::kLearnKeyPress);
    Press(kKpMultiplyEv, "KP_Multiply");
    EXPECT_EQ(View().hotKeyIndex, kHotKeyCount);
    EXPECT_EQ(View().learnedKey, (TLearnedKey{kKpMultiplyEv, "KP_Multiply"}));
    EXPECT_EQ(View().trayMessage, std::string(msg::kLearnKeyLearned) + "KP_Multiply");
    // The press that taught it keyed nothing; the next one keys, Esc does not.
    EXPECT_FALSE(rig.frm.Transmitting());
    Tap(0x1B);
    EXPECT_FALSE(rig.frm.Transmitting());
    Tap(kKpMultiplyEv);
    EXPECT_TRUE(rig.frm.Transmitting());
    Tap(kKpMultiplyEv);
    EXPECT_FALSE(rig.frm.Transmitting());
    EXPECT_TRUE(rig.frm.FormClose());
    EXPECT_EQ(rig.profile.values["HotKeyLearned"], "ev 55 KP_Multiply");
    EXPECT_EQ(rig.profile.values["HotKey"], std::to_string(kEscRow));

    test::Rig again;
    again.profile.values = rig.profile.values;
    again.profile.exists = true;
    again.frm.FormCreate();
    EXPECT_EQ(again.frm.view.hotKeyIndex, kHotKeyCount);
    EXPECT_EQ(again.frm.view.learnedKey.name, "KP_Multiply");
    again.keys.state[kKpMultiplyEv] = kUpWent;
    again.frm.sTimerTimer();
    EXPECT_TRUE(again.frm.Transmitting());
}

TEST_F(LearnKeyWindow, AKeyOfTheTableChoosesItsRow) {
    Start(kEscRow);
    Choose(LearnKeyRow(false));
    Press(kF5, "F5");
    EXPECT_EQ(View().hotKeyIndex, kF5Row);
    EXPECT_EQ(View().learnedKey.code, 0);
    EXPECT_TRUE(rig.frm.FormClose());
    EXPECT_EQ(rig.profile.values["HotKey"], std::to_string(kF5Row));
    EXPECT_EQ(rig.profile.values.count("HotKeyLearned"), 0u);
}

TEST_F(LearnKeyWindow, EscAndTheTimeOutGoBackToTheRowBeforeAndLearningKeysNothing) {
    for (const bool timeOut : {false, true}) {
        SCOPED_TRACE(timeOut ? "time-out" : "Esc");
        TLearnRig w;
        w.Start(kF5Row, "ev 55 KP_Multiply");
        w.Choose(LearnKeyRow(true));
        // Meanwhile the learned key is no hot key.
        w.Tap(kKpMultiplyEv);
        EXPECT_FALSE(w.rig.frm.Transmitting());
        if (timeOut) {
            w.clock.now = kLearnTimeoutMs;
            w.rig.frm.WatchTick();
            EXPECT_EQ(w.View().trayMessage, msg::kLearnKeyTimedOut);
        } else {
            w.Press(kVkEscape, "Esc");
        }
        EXPECT_FALSE(w.rig.frm.WatchNeeded());
        EXPECT_EQ(w.View().hotKeyIndex, kHotKeyCount);
        EXPECT_EQ(w.View().learnedKey.name, "KP_Multiply");
        EXPECT_FALSE(w.rig.frm.Transmitting());
    }
}

// A row chosen after the learned key: stored as ever, and the file's learned key emptied, so
// that the next start takes the row.
TEST_F(LearnKeyWindow, ARowChosenAfterTheLearnedKeyEmptiesHotKeyLearned) {
    Start(kEscRow, "vk 81 Q");
    EXPECT_EQ(View().hotKeyIndex, kHotKeyCount);
    Choose(kF5Row);
    EXPECT_TRUE(rig.frm.FormClose());
    EXPECT_EQ(rig.profile.values["HotKey"], std::to_string(kF5Row));
    EXPECT_EQ(rig.profile.values["HotKeyLearned"], "");
}

TEST_F(LearnKeyWindow, AValueThatCannotBeReadLeavesTheRow) {
    Start(kF5Row, "vk 999 Big");
    EXPECT_EQ(View().hotKeyIndex, kF5Row);
    EXPECT_EQ(View().learnedKey.code, 0);
}

}  // namespace
}  // namespace brelvia
