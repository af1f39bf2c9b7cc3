// The 150 ms hot key poll of the main window, over a key state double.
#include <gtest/gtest.h>

#include "core/exception.h"
#include "hotkey/hotkeys.h"
#include "tests/app/doubles.h"

namespace brelvia {
namespace {

constexpr int kEsc = 0x1B;
// The trace entry the key state double records for one query of `vk`, so tests can compare the
// calls made with the calls expected.
std::string Asked(int vk) {
    return test::TFakeKeyState::Asked(vk);
}
// The row whose code in HotKeyCodes is kEsc. If the table is reordered, this must move with it, or
// the ticks below ask for another key.
constexpr int kEscRow = 13;

class HotKeyPoll : public ::testing::Test {
public:
    // The view is filled in by hand and FormCreate is not run. A port has to be selected, because
    // a toggle with none raises instead of keying.
    void SetUp() override {
        rig.frm.view.ports = {"ttyUSB0"};
        rig.frm.view.portIndex = 0;
        rig.frm.view.hotKeyIndex = kEscRow;
    }
    bool Keyed() const { return rig.frm.Transmitting(); }

    test::Rig rig;
};

// A setting under which a tick must return before it queries the key state at all.
struct Silent {
    const char* what;
    bool vox;
    int row;
};

class HotKeyPollAsksNothing : public HotKeyPoll, public ::testing::WithParamInterface<Silent> {};

TEST_P(HotKeyPollAsksNothing, AndNeverToggles) {
    rig.frm.view.voxOn = GetParam().vox;
    rig.frm.view.hotKeyIndex = GetParam().row;
    // High and low bit are both set, so a poll that did ask would see a press and key the line.
    // With a zero answer the test could pass for the wrong reason.
    rig.keys.state[kEsc] = static_cast<int16_t>(0x8001);
    rig.frm.sTimerTimer();
    EXPECT_TRUE(rig.keys.calls.empty());
    EXPECT_FALSE(Keyed());
    EXPECT_TRUE(rig.comm.calls.empty());
}

// The valid rows are 0 to kHotKeyCount - 1, so -1 and kHotKeyCount are the nearest values outside
// on either side. `what` becomes part of the test name, so it must stay a plain identifier.
INSTANTIATE_TEST_SUITE_P(Cases, HotKeyPollAsksNothing,
                         ::testing::Values(Silent{"VoxOn", true, kEscRow},
                                           Silent{"NoRow", false, -1},
                                           Silent{"RowPastTheTable", false, kHotKeyCount}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(HotKeyPoll, VoxHoldingTheLineStillSilencesTheHotKey) {
    rig.frm.btnPTTClick();
    rig.frm.view.voxOn = true;
    rig.keys.state[kEsc] = static_cast<int16_t>(0x8000);
    // The line was keyed by the button before VOX came on. A tick under VOX must neither ask for
    // the key nor release that line.
    rig.frm.sTimerTimer();
    EXPECT_TRUE(rig.keys.calls.empty());
    EXPECT_TRUE(Keyed());
}

TEST_F(HotKeyPoll, ZeroAnswerDoesNothing) {
    rig.frm.sTimerTimer();
    EXPECT_EQ(rig.keys.calls, test::Trace{Asked(kEsc)});
    EXPECT_FALSE(Keyed());
    EXPECT_TRUE(rig.comm.calls.empty());
}

TEST_F(HotKeyPoll, AnyNonZeroAnswerAfterAZeroTogglesOnce) {
    for (int16_t answer : {int16_t(0x8000), int16_t(1), int16_t(0x8001)}) {
        SCOPED_TRACE(answer);
        // The zero tick makes the next answer a new press. The line is not reset between rounds,
        // so it goes keyed, released, keyed, and each round compares with `before` and not with a
        // fixed value.
        rig.keys.state[kEsc] = 0;
        rig.frm.sTimerTimer();
        const bool before = Keyed();
        rig.keys.state[kEsc] = answer;
        // Drops the query of the zero tick, so the trace below proves that the toggling tick asks
        // exactly once.
        rig.keys.calls.clear();
        rig.frm.sTimerTimer();
        EXPECT_EQ(rig.keys.calls, test::Trace{Asked(kEsc)});
        EXPECT_NE(Keyed(), before);
    }
}

TEST_F(HotKeyPoll, HeldKeyTogglesOnceAndTheNextPressReleasesThroughADisabledSelector) {
    rig.keys.state[kEsc] = static_cast<int16_t>(0x8000);
    rig.frm.sTimerTimer();
    EXPECT_TRUE(Keyed());
    // Keying disables the selector, but the poll still takes its row from it; otherwise the hot
    // key could key the line and never release it.
    EXPECT_FALSE(rig.frm.view.IsEnabled(TControl::cbHotKey));
    rig.frm.sTimerTimer();
    rig.frm.sTimerTimer();
    EXPECT_TRUE(Keyed()) << "a held key toggles once";
    rig.keys.state[kEsc] = 0;
    rig.frm.sTimerTimer();
    EXPECT_TRUE(Keyed()) << "its release does nothing";
    rig.keys.state[kEsc] = static_cast<int16_t>(0x8000);
    rig.frm.sTimerTimer();
    EXPECT_FALSE(Keyed());
    EXPECT_FALSE(rig.comm.open);
    // Five ticks, five queries: the key is asked for while held too, since its release must be
    // noticed before another press can count.
    EXPECT_EQ(rig.keys.calls, test::Trace(5, Asked(kEsc)));
}

TEST_F(HotKeyPoll, EachRowAsksExactlyItsOwnCodeOncePerTick) {
    for (int row = 0; row < kHotKeyCount; ++row) {
        rig.frm.view.hotKeyIndex = row;
        rig.keys.calls.clear();
        rig.frm.sTimerTimer();
        EXPECT_EQ(rig.keys.calls, test::Trace{Asked(HotKeyCodes[static_cast<size_t>(row)])})
            << "row " << row;
    }
    EXPECT_FALSE(Keyed());
}

// A press the key state remembers from before its key was polled is not a press of the hot key:
// not after VOX was on, nor after another row was chosen. At the first tick of the run every
// press counts.
TEST_F(HotKeyPoll, PressesFromBeforeTheKeyWasPolledDoNotToggle) {
    constexpr int kSpace = 0x20, kSpaceRow = 14;
    // `wentDown` has only the low bit: pressed since the last query but up again now. `downNow`
    // has the high bit: the key is down at this moment.
    const int16_t wentDown = 1, downNow = static_cast<int16_t>(0x8000);
    struct Step {
        const char* what;
        bool vox;
        int row;
        int16_t answer;
        bool keyed;
    };
    // The steps share one form, so `keyed` is the running state of the line, not whether that step
    // toggled. Two `wentDown` answers in a row are two presses, as the key was up at both ticks:
    // step one keys and step two releases. After VOX or a change of row, the first `wentDown` is
    // dropped and the following press toggles.
    const Step steps[] = {
        {"first tick of the run", false, kEscRow, wentDown, true},
        {"polled before", false, kEscRow, wentDown, false},
        {"VOX on", true, kEscRow, wentDown, false},
        {"first tick after VOX", false, kEscRow, wentDown, false},
        {"pressed after VOX", false, kEscRow, downNow, true},
        {"another row chosen", false, kSpaceRow, wentDown, true},
        {"that row polled before", false, kSpaceRow, wentDown, false},
    };
    for (const Step& step : steps) {
        rig.frm.view.voxOn = step.vox;
        rig.frm.view.hotKeyIndex = step.row;
        rig.keys.state[step.row == kEscRow ? kEsc : kSpace] = step.answer;
        rig.frm.sTimerTimer();
        EXPECT_EQ(Keyed(), step.keyed) << step.what;
    }
}

TEST_F(HotKeyPoll, AFailingToggleRaisesOnceAndTheNextPressTriesAgain) {
    rig.comm.FailOpen(ERROR_FILE_NOT_FOUND);
    rig.keys.state[kEsc] = static_cast<int16_t>(0x8000);
    EXPECT_THROW(rig.frm.sTimerTimer(), Exception);
    // The press must be remembered even though its toggle threw. Otherwise a held key would raise
    // again at every tick.
    EXPECT_NO_THROW(rig.frm.sTimerTimer()) << "the same press, still held";
    rig.keys.state[kEsc] = 0;
    rig.frm.sTimerTimer();
    rig.comm.FailOpen(0);
    rig.keys.state[kEsc] = 1;
    rig.frm.sTimerTimer();
    EXPECT_TRUE(Keyed());
}

}  // namespace
}  // namespace brelvia
