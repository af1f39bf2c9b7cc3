// One toggle per press of the hot key, over a keyboard whose keys go down and up at given
// moments and a clock the test turns. The key state answers as GetAsyncKeyState does: down now,
// and "went down since the previous question".
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/exception.h"
#include "hotkey/hotkeys.h"
#include "tests/app/doubles.h"
#include "tests/support/fake_clock.h"

namespace brelvia {
namespace {

constexpr int kLButton = 0x01, kEsc = 0x1B, kSpace = 0x20;
constexpr int kLButtonRow = 0, kEnterRow = 7, kEscRow = 13, kSpaceRow = 14;

int RowOfCode(int vk) {
    for (size_t i = 0; i < HotKeyCodes.size(); ++i)
        if (HotKeyCodes[i] == vk) return static_cast<int>(i);
    return -1;
}
const int kF5Row = RowOfCode(0x74);

enum class Act {
    Down,         // the hot key goes down
    Up,           // and up
    Tick,         // a question of the hot key (the 150 ms tick, or a key event)
    ButtonPress,  // the hot key's press reached btnPTT
    Click,        // btnPTT's click by the user
    OutsideUp,    // the press on btnPTT was released outside it: no click
    OtherPress,   // a press of another input reached btnPTT (the Space bar)
    ReportShown,  // an error report opens and takes the keyboard focus
    ReportClosed,
    HeldUnknown,  // from now on the key state cannot tell a held key from a tap
};

struct Step {
    int64_t t;
    Act act;
};

struct Case {
    const char* name;
    int row;
    bool hold;
    bool portFails;
    std::vector<Step> steps;
    std::vector<std::string> line;  // "key" and "release", in order
    int reports;                    // failures raised
    bool fresh = false;             // the key state's FreshPressesOnly
};

std::vector<Step> Ticks(int64_t from, int64_t to) {
    std::vector<Step> out;
    for (int64_t t = from; t <= to; t += 150) out.push_back({t, Act::Tick});
    return out;
}

std::vector<Step> Merge(std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    std::stable_sort(a.begin(), a.end(), [](const Step& x, const Step& y) { return x.t < y.t; });
    return a;
}

class OnePress : public ::testing::TestWithParam<Case> {};

TEST_P(OnePress, CountsEachPressOnce) {
    const Case& c = GetParam();
    test::Rig rig;
    test::TFakeClock clock;
    test::TFakeKeyState& keys = rig.keys;
    keys.clock = &clock;
    keys.freshPressesOnly = c.fresh;
    TfrmMain frm{TServices{rig.comm, rig.ports, rig.wave, keys, rig.profile, rig.timer}};
    frm.SetClock(clock);
    frm.view.ports = {"ttyUSB0"};
    frm.view.portIndex = 0;
    frm.view.hotKeyIndex = c.row;
    frm.view.holdToTalk = c.hold;
    if (c.portFails) rig.comm.FailOpen(ERROR_FILE_NOT_FOUND);
    const int vk = HotKeyCodes[static_cast<size_t>(c.row)];

    int reports = 0;
    std::vector<std::string> line;
    for (const Step& s : c.steps) {
        clock.now = s.t;
        try {
            switch (s.act) {
                case Act::Down:
                case Act::Up:
                    keys.Change(vk, s.t, s.act == Act::Down);
                    break;
                case Act::Tick:
                    frm.sTimerTimer();
                    break;
                case Act::ButtonPress:
                    frm.btnPTTPress(vk);
                    break;
                case Act::OtherPress:
                    frm.btnPTTPress(vk == kSpace ? kLButton : kSpace);
                    break;
                case Act::Click:
                    frm.btnPTTUserClick();
                    break;
                case Act::OutsideUp:
                    frm.btnPTTReleasedOutside(vk);
                    break;
                case Act::ReportShown:
                    frm.view.reportActive = true;
                    break;
                case Act::ReportClosed:
                    frm.view.reportActive = false;
                    frm.ReportClosed();
                    break;
                case Act::HeldUnknown:
                    keys.tellsHeld = false;
                    break;
            }
        } catch (const Exception&) {
            ++reports;
        }
    }
    // The port is opened to key and closed to release (a keying that failed opened nothing).
    for (const std::string& call : rig.comm.calls) {
        if (call.rfind("CreateFile", 0) == 0 && !c.portFails) line.push_back("key");
        if (call == "CloseHandle") line.push_back("release");
    }
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(reports, c.reports);
}

// Down at the first question, then up and down again (and up once more) before the next.
const std::vector<Step> kReleaseAndTap{{10, Act::Down},  {10, Act::Tick}, {100, Act::Up},
                                       {120, Act::Down}, {140, Act::Up},  {150, Act::Tick},
                                       {300, Act::Tick}};
const std::vector<Step> kReleaseAndPress{{10, Act::Down},  {10, Act::Tick},  {100, Act::Up},
                                         {120, Act::Down}, {150, Act::Tick}, {300, Act::Tick}};

// Enter on the focused button, delivered and clicking it before the key state shows the press.
const std::vector<Step> kEnterSeenLate{
    {10, Act::ButtonPress}, {10, Act::Click}, {30, Act::Down}, {80, Act::Up}};

using V = std::vector<std::string>;
const V kKeyed{"key"}, kNothing{}, kKeyedAndReleased{"key", "release"};

INSTANTIATE_TEST_SUITE_P(
    Presses, OnePress,
    ::testing::Values(
        Case{"TapBetweenTicks", kEscRow, false, false,
             Merge(Ticks(150, 600), {{160, Act::Down}, {200, Act::Up}}), kKeyed, 0},
        Case{"HeldFiveSeconds", kEscRow, false, false,
             Merge(Ticks(150, 5400), {{160, Act::Down}, {5160, Act::Up}}), kKeyed, 0},
        Case{"PressSpanningTwoTicks", kEscRow, false, false,
             Merge(Ticks(150, 600), {{140, Act::Down}, {310, Act::Up}}), kKeyed, 0},
        Case{"TwoTaps", kEscRow, false, false,
             Merge(Ticks(150, 900),
                   {{160, Act::Down}, {200, Act::Up}, {460, Act::Down}, {480, Act::Up}}),
             kKeyedAndReleased, 0},
        // Presses taken as events: a question at each change.
        Case{"TapAsEvents",
             kEscRow,
             false,
             false,
             {{10, Act::Down}, {10, Act::Tick}, {60, Act::Up}, {60, Act::Tick}},
             kKeyed,
             0},
        // "Left mouse button" and a click on btnPTT: the hot key's question first...
        Case{"ButtonClickHotKeyFirst",
             kLButtonRow,
             false,
             false,
             {{10, Act::Down},
              {11, Act::Tick},
              {12, Act::ButtonPress},
              {90, Act::Up},
              {91, Act::Tick},
              {91, Act::Click}},
             kKeyed,
             0},
        // ...the button first (a poll that asks later)...
        Case{"ButtonClickButtonFirst", kLButtonRow, false, false,
             Merge(Ticks(150, 600),
                   {{160, Act::Down}, {161, Act::ButtonPress}, {200, Act::Up}, {200, Act::Click}}),
             kKeyed, 0},
        // ...the hot key saw the whole click before the button heard of its press...
        Case{"ButtonClickSeenWholeFirst",
             kLButtonRow,
             false,
             false,
             {{10, Act::Down},
              {12, Act::Up},
              {13, Act::Tick},
              {40, Act::ButtonPress},
              {41, Act::Click}},
             kKeyed,
             0},
        // ...and a key state that never saw it (input made up by another program).
        Case{"ButtonClickUnseen",
             kLButtonRow,
             false,
             false,
             {{10, Act::ButtonPress}, {11, Act::Tick}, {20, Act::Click}},
             kKeyed,
             0},
        // A key state that lags behind the window system (wine's answers from a copy up to
        // 50 ms old): Enter on the focused button is delivered and clicks it before the key
        // state shows the press, which the next question then finds. It is the same press.
        Case{"EnterOnTheButtonSeenLate", kEnterRow, false, false,
             Merge(Ticks(150, 600), kEnterSeenLate), kKeyed, 0},
        Case{"EnterOnTheButtonSeenLateWhileHeld", kEnterRow, false, false,
             Merge(Ticks(150, 900),
                   {{10, Act::ButtonPress}, {10, Act::Click}, {30, Act::Down}, {700, Act::Up}}),
             kKeyed, 0},
        // In hold-to-talk mode the button's click is a toggle, as when the button hears first.
        Case{"EnterOnTheButtonSeenLateHold", kEnterRow, true, false,
             Merge(Ticks(150, 600), kEnterSeenLate), kKeyed, 0},
        Case{"ButtonPressReleasedOutsideSeenLate", kLButtonRow, false, false,
             Merge(Ticks(150, 600),
                   {{10, Act::ButtonPress}, {20, Act::OutsideUp}, {30, Act::Down}, {40, Act::Up}}),
             kKeyed, 0},
        // Only that one press is taken for the late one: the next press counts.
        Case{"EnterOnTheButtonSeenLateThenTheHotKey", kEnterRow, false, false,
             Merge(Ticks(150, 900), Merge(kEnterSeenLate, {{400, Act::Down}, {450, Act::Up}})),
             kKeyedAndReleased, 0},
        // A press the key state never shows leaves no mark on a hot key press a while later.
        Case{"ButtonClickUnseenThenTheHotKeyLater", kEnterRow, false, false,
             Merge(Ticks(150, 2100),
                   {{10, Act::ButtonPress}, {10, Act::Click}, {1500, Act::Down}, {1550, Act::Up}}),
             kKeyedAndReleased, 0},
        Case{"ButtonClickByAnotherInput",
             kLButtonRow,
             false,
             false,
             {{5000, Act::OtherPress}, {5001, Act::Click}},
             kKeyed,
             0},
        // "Left mouse button" pressed on btnPTT and released outside it: no click comes, so the
        // hot key counts the press, once, whichever heard of it first; in hold-to-talk mode the
        // press is over and keys nothing.
        Case{"ButtonPressReleasedOutsideButtonFirst", kLButtonRow, false, false,
             Merge(Ticks(150, 600), {{160, Act::Down},
                                     {161, Act::ButtonPress},
                                     {200, Act::Up},
                                     {200, Act::OutsideUp}}),
             kKeyed, 0},
        Case{"ButtonPressReleasedOutsideHotKeyFirst",
             kLButtonRow,
             false,
             false,
             {{10, Act::Down},
              {11, Act::Tick},
              {12, Act::ButtonPress},
              {90, Act::Up},
              {91, Act::OutsideUp},
              {150, Act::Tick}},
             kKeyed,
             0},
        Case{"ButtonPressReleasedOutsideUnseen",
             kLButtonRow,
             false,
             false,
             {{10, Act::ButtonPress}, {11, Act::Tick}, {20, Act::OutsideUp}, {150, Act::Tick}},
             kKeyed,
             0},
        Case{"ButtonPressReleasedOutsideHold", kLButtonRow, true, false,
             Merge(Ticks(150, 600), {{160, Act::Down},
                                     {161, Act::ButtonPress},
                                     {200, Act::Up},
                                     {200, Act::OutsideUp}}),
             kNothing, 0},
        // An earlier click elsewhere leaves no mark on a later click by the Space bar.
        Case{"ClickElsewhereThenSpaceOnTheButton",
             kLButtonRow,
             false,
             false,
             {{10, Act::Down},
              {10, Act::Tick},
              {50, Act::Up},
              {50, Act::Tick},
              {100, Act::OtherPress},
              {150, Act::Click}},
             kKeyedAndReleased,
             0},
        Case{"SpaceOnTheFocusedButton",
             kSpaceRow,
             false,
             false,
             {{10, Act::Down},
              {10, Act::ButtonPress},
              {11, Act::Tick},
              {80, Act::Up},
              {80, Act::Click},
              {81, Act::Tick}},
             kKeyed,
             0},
        // ESC fails to key; the ESC that closes the report is no new press...
        Case{"DismissingAReport",
             kEscRow,
             false,
             true,
             {{10, Act::Down},
              {10, Act::Tick},
              {60, Act::Up},
              {60, Act::Tick},
              {61, Act::ReportShown},
              {900, Act::Down},
              {900, Act::Tick},
              {901, Act::ReportClosed},
              {950, Act::Up},
              {950, Act::Tick}},
             kNothing,
             1},
        // ...also when the report has closed before the key state is asked...
        Case{"DismissingAReportAskedAfterwards",
             kEscRow,
             false,
             true,
             {{10, Act::Down},
              {10, Act::Tick},
              {60, Act::Up},
              {60, Act::Tick},
              {61, Act::ReportShown},
              {900, Act::Down},
              {901, Act::ReportClosed},
              {902, Act::Tick},
              {950, Act::Up},
              {950, Act::Tick}},
             kNothing,
             1},
        // A key the report does not take presses the toggle while the report is the active
        // window: F5, which a message box ignores, and the mouse's left button.
        Case{"AKeyTheReportDoesNotTakePressesTheToggle",
             kF5Row,
             false,
             false,
             {{5, Act::ReportShown},
              {10, Act::Down},
              {10, Act::Tick},
              {60, Act::Up},
              {60, Act::Tick},
              {500, Act::Down},
              {500, Act::Tick},
              {501, Act::ReportClosed},
              {560, Act::Up},
              {560, Act::Tick}},
             kKeyedAndReleased,
             0},
        Case{"AButtonTheReportDoesNotTakePressesTheToggle",
             kLButtonRow,
             false,
             false,
             {{5, Act::ReportShown},
              {10, Act::Down},
              {10, Act::Tick},
              {60, Act::Up},
              {60, Act::Tick}},
             kKeyed,
             0},
        // Enter and Space are the box's, as Esc is.
        Case{"EnterIsTheReportsWhileItIsActive",
             kEnterRow,
             false,
             false,
             {{5, Act::ReportShown},
              {10, Act::Down},
              {10, Act::Tick},
              {60, Act::Up},
              {60, Act::Tick}},
             kNothing,
             0},
        Case{"SpaceIsTheReportsWhileItIsActive",
             kSpaceRow,
             false,
             false,
             {{5, Act::ReportShown},
              {10, Act::Down},
              {10, Act::Tick},
              {60, Act::Up},
              {60, Act::Tick}},
             kNothing,
             0},
        // ...and the next press tries again.
        Case{"PressAfterTheReport",
             kEscRow,
             false,
             true,
             {{10, Act::Down},
              {10, Act::Tick},
              {60, Act::Up},
              {60, Act::Tick},
              {61, Act::ReportShown},
              {900, Act::Down},
              {901, Act::ReportClosed},
              {950, Act::Up},
              {950, Act::Tick},
              {2000, Act::Down},
              {2000, Act::Tick}},
             kNothing,
             2},
        Case{"HoldToTalk", kEscRow, true, false,
             Merge(Ticks(150, 1500), {{160, Act::Down}, {1160, Act::Up}}), kKeyedAndReleased, 0},
        Case{"HoldToTalkTapBetweenTicks", kEscRow, true, false,
             Merge(Ticks(150, 600), {{160, Act::Down}, {200, Act::Up}}), kKeyedAndReleased, 0},
        Case{"HoldToTalkOnTheButton",
             kLButtonRow,
             true,
             false,
             {{10, Act::Down},
              {11, Act::Tick},
              {12, Act::ButtonPress},
              {500, Act::Up},
              {500, Act::Click},
              {501, Act::Tick}},
             kKeyedAndReleased,
             0},
        Case{"HoldToTalkFailingToKey", kEscRow, true, true,
             Merge(Ticks(150, 900), {{160, Act::Down}, {700, Act::Up}}), kNothing, 1},
        // Where the key state cannot tell a held key (each release comes at its press), hold to
        // talk toggles at each press, also when that was found out after a press had keyed.
        Case{"HoldToTalkWhereHeldIsUnknownToggles", kEscRow, true, false,
             Merge({{0, Act::HeldUnknown}},
                   Merge(Ticks(150, 1500),
                         {{160, Act::Down}, {161, Act::Up}, {910, Act::Down}, {911, Act::Up}})),
             kKeyedAndReleased, 0, true},
        Case{"HoldToTalkFoundUnknownAfterAPressKeyed",
             kEscRow,
             true,
             false,
             {{160, Act::Down},
              {160, Act::Tick},
              {161, Act::HeldUnknown},
              {161, Act::Up},
              {300, Act::Tick},
              {900, Act::Down},
              {900, Act::Tick},
              {901, Act::Up},
              {1050, Act::Tick}},
             kKeyedAndReleased,
             0,
             true},
        // The key comes up and is tapped again between two questions (a busy program reads
        // them together): where only presses set the "went down" bit, that is a release and a
        // new press...
        Case{"ReleaseAndTapBetweenTwoQuestions", kEscRow, false, false, kReleaseAndTap,
             kKeyedAndReleased, 0, true},
        Case{"ReleaseAndPressBetweenTwoQuestions", kEscRow, false, false,
             Merge(kReleaseAndPress, {{400, Act::Up}, {450, Act::Tick}}), kKeyedAndReleased, 0,
             true},
        Case{"HoldToTalkReleaseAndTapBetweenTwoQuestions",
             kEscRow,
             true,
             false,
             kReleaseAndTap,
             {"key", "release", "key", "release"},
             0,
             true},
        Case{"HoldToTalkReleaseAndPressBetweenTwoQuestions",
             kEscRow,
             true,
             false,
             kReleaseAndPress,
             {"key", "release", "key"},
             0,
             true},
        // ...while a key state whose bit may be an auto-repeat (Windows) takes it as the held
        // key's repeat: the key counts once.
        Case{"ReleaseAndTapBetweenTwoQuestionsWhereRepeatsSetTheBit", kEscRow, false, false,
             kReleaseAndTap, kKeyed, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A key already down when the hot key becomes this key went down for something else.
TEST(HotKeyResync, AKeyDownWhenTheRowIsChosenDoesNotCountNorDoesItsRelease) {
    test::Rig rig;
    TfrmMain& frm = rig.frm;
    frm.view.ports = {"ttyUSB0"};
    frm.view.portIndex = 0;
    frm.view.hotKeyIndex = kEscRow;
    frm.view.holdToTalk = true;
    rig.keys.state[kEsc] = static_cast<int16_t>(0x8001);
    frm.cbHotKeyChange();
    frm.sTimerTimer();
    EXPECT_FALSE(frm.Transmitting());
    rig.keys.state[kEsc] = 0;
    frm.sTimerTimer();
    rig.keys.state[kEsc] = static_cast<int16_t>(0x8000);
    frm.sTimerTimer();
    EXPECT_TRUE(frm.Transmitting());
}

}  // namespace
}  // namespace brelvia
