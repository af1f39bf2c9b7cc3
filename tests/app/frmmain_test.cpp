/*
 * Drives the main window through its own handlers over recording doubles and checks what the port,
 * the settings file, the audio input and the timer were asked to do, and what the view shows
 * afterwards. A test starts the window with FormCreate, as most handlers presuppose, clears the
 * port's call trace, then presses, ticks or closes and compares the new trace with the expected
 * one. Failures are planted in the doubles by the text of a call or by a settings key, so each
 * step of keying, closing and saving can be broken separately. The last tests cover the plain
 * functions and the small register behind the error reports, which need no window.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/errorreport.h"
#include "tests/app/doubles.h"

namespace brelvia::test {
namespace {

using C = TControl;

// Gives a test one window already started as on a first run, with no stored settings. Tests that
// vary the start itself, or need a fresh window for each case, build their own Rig instead.
class MainWindow : public ::testing::Test {
public:
    void SetUp() override {
        rig.frm.FormCreate();
        // The start may leave calls of its own in the trace; without this the exact comparisons
        // below would depend on it.
        rig.comm.calls.clear();
    }
    TfrmMain& frm = rig.frm;
    TView& view = rig.frm.view;
    Rig rig;
};

// Keying opens the chosen port and sets RTS, then DTR, each as ticked; an interface that keys
// on one line never sees a pulse on the other, unticked one; with neither ticked it still keys.
TEST(MainWindowKeying, EachLineFollowsItsTickRtsFirstAndAnUntickedOneNeverRises) {
    struct Row {
        bool rts, dtr;
    };
    // All four combinations of the two ticks. Both unticked is a real case too: the port is opened
    // and the window shows keyed with both lines held low.
    for (const Row& r : {Row{false, true}, Row{true, false}, Row{false, false}, Row{true, true}}) {
        SCOPED_TRACE(std::to_string(r.rts) + std::to_string(r.dtr));
        // A new rig for each row, so that a line raised in one row cannot be taken for a pulse in
        // the next.
        Rig rig;
        rig.frm.FormCreate();
        rig.comm.calls.clear();
        // Rig lists ttyUSB0 and ttyUSB1, so index 1 must open the second; the first would also be
        // opened by a window that ignored the choice.
        rig.frm.view.portIndex = 1;
        rig.frm.view.rtsChosen = r.rts;
        rig.frm.view.dtrChosen = r.dtr;
        rig.frm.btnPTTClick();

        EXPECT_EQ(rig.comm.calls.front(), "CreateFile \\\\.\\ttyUSB1");
        // Only the last two calls are compared, as opening makes further calls before the lines
        // are set. With RTS unticked and DTR ticked, the tail is CLRRTS and then SETDTR.
        const Trace tail(rig.comm.calls.end() - 2, rig.comm.calls.end());
        EXPECT_EQ(tail,
                  (Trace{std::string("EscapeCommFunction ") + (r.rts ? "SETRTS" : "CLRRTS"),
                         std::string("EscapeCommFunction ") + (r.dtr ? "SETDTR" : "CLRDTR")}));
        EXPECT_TRUE(rig.comm.open);
        // The end levels alone would miss a short pulse, which is over by the time they are read,
        // so whether each line was ever raised is checked as well.
        EXPECT_EQ(rig.comm.rtsRaised, r.rts);
        EXPECT_EQ(rig.comm.dtrRaised, r.dtr);
        EXPECT_EQ(rig.comm.rts, r.rts);
        EXPECT_EQ(rig.comm.dtr, r.dtr);
        EXPECT_EQ(rig.frm.view.pttCaption, "Breack to talk");
        EXPECT_EQ(rig.frm.view.indicatorColor, TColor::clLime);
        EXPECT_EQ(rig.frm.view.trayImage, 1);
        EXPECT_TRUE(rig.frm.Transmitting());
    }
}

TEST_F(MainWindow, ReleasingDropsDtrThenRtsAndClosesThePort) {
    view.rtsChosen = view.dtrChosen = true;
    frm.btnPTTClick();
    rig.comm.calls.clear();
    frm.btnPTTClick();

    // The lines drop in the reverse of the keying order, and both before the handle is closed.
    EXPECT_EQ(rig.comm.calls, (Trace{"EscapeCommFunction CLRDTR", "EscapeCommFunction CLRRTS",
                                     "PurgeComm 3", "PurgeComm 12", "CloseHandle"}));
    EXPECT_FALSE(rig.comm.open);
    EXPECT_EQ(view.pttCaption, "Push to talk");
    EXPECT_EQ(view.indicatorColor, TColor::clBlack);
    EXPECT_EQ(view.trayImage, 0);
    EXPECT_FALSE(frm.Transmitting());
}

TEST_F(MainWindow, TheCaptionAloneDecidesTheBranch) {
    // Nothing is keyed here. Any caption other than the exact "Push to talk" sends the press down
    // the release branch, which also puts the proper caption back, so the press after that would
    // key again.
    view.pttCaption = "anything else";
    frm.btnPTTClick();  // releases: Close on a closed port does nothing and succeeds
    EXPECT_TRUE(rig.comm.calls.empty());
    EXPECT_EQ(view.pttCaption, "Push to talk");

    view.pttCaption = "push to talk";  // case counts: releases again
    frm.btnPTTClick();
    EXPECT_FALSE(rig.comm.open);
}

// An adapter unplugged while keyed is noticed at the next tick, without anyone pressing: the
// port is closed, the window shows Released, one report is made; plugged back, it keys again.
TEST_F(MainWindow, AVanishedAdapterIsClosedAtTheNextTickWithOneReport) {
    view.dtrChosen = true;
    frm.btnPTTClick();
    // A tick on a healthy port asks for the modem status once and leaves the keying alone.
    frm.WatchTick();
    EXPECT_EQ(rig.comm.Count("GetCommModemStatus"), 1);
    EXPECT_TRUE(frm.Transmitting());

    rig.comm.gone = true;
    // The closing calls fail along with the status query. The tick must get past them to
    // CloseHandle and still raise one error, the first, which names GetCommModemStatus.
    for (const char* step : {"EscapeCommFunction CLRDTR", "EscapeCommFunction CLRRTS", "PurgeComm"})
        rig.comm.fail.insert(step);
    rig.comm.calls.clear();
    try {
        frm.WatchTick();
        FAIL() << "nothing raised";
    } catch (const EComPort& e) {
        EXPECT_STREQ(e.what(), "Ошибка функции GetCommModemStatus");
    }
    EXPECT_EQ(rig.comm.calls.back(), "CloseHandle");
    EXPECT_FALSE(frm.BComPort.Connected());
    EXPECT_FALSE(frm.Transmitting());
    EXPECT_EQ(view.pttCaption, "Push to talk");
    EXPECT_EQ(view.indicatorColor, TColor::clBlack);
    EXPECT_EQ(view.trayImage, 0);
    EXPECT_TRUE(view.IsEnabled(C::cbRTS));

    // Nothing more to report, and nothing is asked of a closed port.
    const int checks = rig.comm.Count("GetCommModemStatus");
    // The port now counts as closed, so later ticks must neither raise again nor query it.
    // Otherwise the same report would return at each tick for as long as the adapter is away.
    for (int i = 0; i < 5; ++i) EXPECT_NO_THROW(frm.WatchTick());
    EXPECT_EQ(rig.comm.Count("GetCommModemStatus"), checks);

    rig.comm.gone = false;
    rig.comm.fail.clear();
    frm.btnPTTClick();
    EXPECT_TRUE(frm.Transmitting());
    EXPECT_TRUE(rig.comm.dtr);
}

TEST_F(MainWindow, AVanishedAdapterStopsTheVoxReleaseTimer) {
    view.voxOn = true;
    frm.cbEnabledVOXClick();
    frm.btnPTTClick();
    frm.cbEnabledVOXClick();
    // The timer has to be running before the adapter goes, or finding it stopped after the tick
    // would prove nothing.
    ASSERT_TRUE(rig.timer.running);
    rig.comm.gone = true;
    EXPECT_THROW(frm.WatchTick(), EComPort);
    EXPECT_FALSE(rig.timer.running);
    EXPECT_FALSE(frm.Transmitting());
}

// Enabled flags after each writer, for the controls each writer touches.
TEST_F(MainWindow, EnabledFlagsFollowTheirWriters) {
    struct Row {
        const char* step;
        std::vector<std::pair<C, bool>> expect;
    };
    // The steps run in order on one window, each starting from the state the one before left. The
    // port therefore stays keyed through both VOX steps, until the final release.
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"key", [&] { frm.btnPTTClick(); }},
        {"vox on",
         [&] {
             view.voxOn = true;
             frm.cbEnabledVOXClick();
         }},
        {"vox off",
         [&] {
             view.voxOn = false;
             frm.cbEnabledVOXClick();
         }},
        {"release", [&] { frm.btnPTTClick(); }},
    };
    // Entry i holds the flags after step i, so the two lists must keep the same length and order.
    // cbRTS stays disabled in the first three entries because the port is keyed throughout, while
    // cbHotKey comes back as soon as VOX is switched off, even though the port is still keyed.
    const std::vector<std::vector<std::pair<C, bool>>> expect = {
        {{C::cbCommPort_List, false},
         {C::cbRTS, false},
         {C::cbDTR, false},
         {C::cbHotKey, false},
         {C::cbMinimizeOnStart, false},
         {C::btnPTT, true},
         {C::seSensitivity, false}},
        {{C::cbHotKey, false},
         {C::btnPTT, false},
         {C::Label3, true},
         {C::seSensitivity, true},
         {C::Label4, true},
         {C::seDelay_Level, true},
         {C::pbMicSignalLevel, true},
         {C::cbRTS, false}},
        {{C::cbHotKey, true},
         {C::btnPTT, true},
         {C::Label3, false},
         {C::seSensitivity, false},
         {C::Label4, false},
         {C::seDelay_Level, false},
         {C::pbMicSignalLevel, false},
         {C::cbRTS, false}},
        {{C::cbCommPort_List, true},
         {C::cbRTS, true},
         {C::cbDTR, true},
         {C::cbHotKey, true},
         {C::cbMinimizeOnStart, true},
         {C::btnPTT, true}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i].second();
        for (auto [c, on] : expect[i])
            EXPECT_EQ(view.IsEnabled(c), on) << steps[i].first << " control " << int(c);
    }
}

TEST_F(MainWindow, ReleaseByVoxTimerEnablesHotKeyWhileVoxStaysTicked) {
    view.voxOn = true;
    frm.cbEnabledVOXClick();
    // The first call keys and the second releases. The handler is called directly, so it does not
    // matter that VOX has disabled the button. Releasing enables the hot key list without looking
    // at VOX, but leaves the button to the VOX rules, so the two controls end up different.
    frm.btnPTTClick();
    frm.btnPTTClick();
    EXPECT_TRUE(view.IsEnabled(C::cbHotKey));
    EXPECT_FALSE(view.IsEnabled(C::btnPTT));
}

// One failing line step: the text of the call that fails, and the ticks under which keying makes
// that call.
struct LineFailure {
    const char* failing;
    bool rts, dtr;
};

class LineStepFails : public MainWindow, public ::testing::WithParamInterface<LineFailure> {};

// A line that cannot be set after the open: the port is closed again, the error passes on, the
// window stays Released and the next press starts cleanly.
TEST_P(LineStepFails, ClosesThePortAndStaysReleased) {
    view.rtsChosen = GetParam().rts;
    view.dtrChosen = GetParam().dtr;
    // The failure is spent on the first matching call, so the close that undoes the open can make
    // the same call successfully, and the second press below needs no clean-up.
    rig.comm.failOnce = GetParam().failing;
    // The inner catch checks the text and rethrows, so that the outer check still sees the
    // exception and fails if none came.
    EXPECT_THROW(
        {
            try {
                frm.btnPTTClick();
            } catch (const EComPort& e) {
                EXPECT_STREQ(e.what(), "Ошибка функции EscapeCommFunction");
                throw;
            }
        },
        EComPort);
    EXPECT_FALSE(rig.comm.open);
    EXPECT_FALSE(frm.BComPort.Connected());
    EXPECT_EQ(view.pttCaption, "Push to talk");
    EXPECT_FALSE(frm.Transmitting());

    frm.btnPTTClick();
    EXPECT_TRUE(frm.Transmitting());
}

// The ticks must fit the call: CLRRTS is made while keying only with RTS unticked, SETRTS only
// with it ticked, and the same goes for DTR. With other ticks the press would not reach the
// planted failure in the keying step.
INSTANTIATE_TEST_SUITE_P(Steps, LineStepFails,
                         ::testing::Values(LineFailure{"EscapeCommFunction CLRRTS", false, true},
                                           LineFailure{"EscapeCommFunction SETRTS", true, true},
                                           LineFailure{"EscapeCommFunction SETDTR", false, true},
                                           LineFailure{"EscapeCommFunction CLRDTR", true, false}),
                         [](const auto& info) {
                             // "EscapeCommFunction " is 19 characters long, so the cut leaves
                             // names such as CLRRTS. The space has to go, as a test name may hold
                             // only letters, digits and underscores.
                             return std::string(info.param.failing).substr(19);
                         });

TEST_F(MainWindow, AFailingCloseAfterAFailingLineStepKeepsTheFirstError) {
    view.rtsChosen = true;
    // Entries in this set keep failing until they are removed, unlike failOnce, so the undoing
    // close meets its own failure after the first one.
    rig.comm.fail.insert("EscapeCommFunction SETRTS");
    rig.comm.fail.insert("EscapeCommFunction CLRDTR");  // the undoing Close fails at its first step
    try {
        frm.btnPTTClick();
        FAIL();
    } catch (const EComPort& e) {
        EXPECT_STREQ(e.what(), "Ошибка функции EscapeCommFunction");
    }
    EXPECT_EQ(view.pttCaption, "Push to talk");
}

TEST_F(MainWindow, OpenFailuresChangeNothing) {
    // The window is not reset between the errors. Each failed open must leave it fully Released,
    // or the next press would take the release branch and raise nothing.
    for (uint32_t err : {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_GEN_FAILURE}) {
        rig.comm.FailOpen(err);
        EXPECT_THROW(frm.btnPTTClick(), EComPort);
        EXPECT_EQ(view.pttCaption, "Push to talk");
        EXPECT_TRUE(view.IsEnabled(C::cbCommPort_List));
        EXPECT_FALSE(frm.Transmitting());
    }
}

// Every way of closing a keyed port ends with it closed and the window showing Released,
// whichever close step fails; a failure is reported once (the session end has no one to tell),
// and the next press keys afresh.
TEST(MainWindowClose, EveryCloseEndsClosedAndShowsReleasedWhateverStepFails) {
    // A way of closing the port. reports says whether a failing step may come out of it as an
    // exception.
    struct Closing {
        const char* name;
        std::function<void(TfrmMain&)> close;
        bool reports;
    };
    const Closing closings[] = {
        {"button release", [](TfrmMain& f) { f.btnPTTClick(); }, true},
        {"VOX release tick",
         [](TfrmMain& f) {
             f.view.voxOn = true;
             f.cbEnabledVOXClick();
             f.sTimer_DelayTimer();
         },
         true},
        {"window close", [](TfrmMain& f) { f.FormClose(); }, true},
        {"session end", [](TfrmMain& f) { f.SessionEnd(); }, false},
    };
    // Four failing steps against four ways of closing, each pair on a fresh window that is keyed
    // with both lines up.
    for (const char* step :
         {"EscapeCommFunction CLRDTR", "EscapeCommFunction CLRRTS", "PurgeComm", "CloseHandle"}) {
        for (const Closing& c : closings) {
            SCOPED_TRACE(std::string(c.name) + ", " + step + " failing");
            Rig rig;
            TfrmMain& frm = rig.frm;
            frm.FormCreate();
            frm.view.rtsChosen = frm.view.dtrChosen = true;
            frm.btnPTTClick();
            ASSERT_TRUE(frm.Transmitting());
            rig.comm.fail.insert(step);
            rig.comm.calls.clear();
            int raised = 0;
            try {
                c.close(frm);
            } catch (const EComPort&) {
                ++raised;
            }
            // A failing CloseHandle is never raised, as nothing is left to do about the port by
            // then. So a button release raises once when CLRRTS fails and not at all when
            // CloseHandle does, and the session end raises in neither case.
            const bool reported = c.reports && std::string(step) != "CloseHandle";
            EXPECT_EQ(raised, reported ? 1 : 0);
            // The whole sequence is expected whichever step fails: an early failure must not keep
            // the later steps from running, or a line could stay up or the handle stay open.
            EXPECT_EQ(rig.comm.calls,
                      (Trace{"EscapeCommFunction CLRDTR", "EscapeCommFunction CLRRTS",
                             "PurgeComm 3", "PurgeComm 12", "CloseHandle"}));
            EXPECT_FALSE(frm.BComPort.Connected());
            // A session end, or a window close that completed: the window is going away.
            if (!c.reports || (!reported && std::string(c.name) == "window close")) continue;
            EXPECT_EQ(frm.view.pttCaption, "Push to talk");
            EXPECT_EQ(frm.view.indicatorColor, TColor::clBlack);
            EXPECT_EQ(frm.view.trayImage, 0);
            EXPECT_FALSE(frm.Transmitting());
            EXPECT_FALSE(rig.timer.running);
            EXPECT_TRUE(frm.view.IsEnabled(C::cbCommPort_List));

            rig.comm.fail.clear();
            rig.comm.open = false;  // the double's device closed only when CloseHandle worked
            // The VOX case leaves VOX ticked; unticking it brings all the cases to the same state
            // before the next press.
            frm.view.voxOn = false;
            frm.cbEnabledVOXClick();
            frm.btnPTTClick();
            EXPECT_TRUE(frm.Transmitting());
            EXPECT_TRUE(rig.comm.rts && rig.comm.dtr);
        }
    }
}

TEST_F(MainWindow, ClosingWhileKeyedDropsTheLinesAndLeavesTheView) {
    view.rtsChosen = view.dtrChosen = true;
    frm.btnPTTClick();
    frm.FormClose();
    EXPECT_FALSE(rig.comm.open);
    EXPECT_FALSE(rig.comm.rts || rig.comm.dtr);
    // A close that completes does not repaint, so the view still shows keyed although the port is
    // closed. Only a close that fails has to show Released, because the window then stays.
    EXPECT_EQ(view.pttCaption, "Breack to talk");
    EXPECT_EQ(view.trayImage, 1);
}

// This checks the end state of each stage. The order is pinned by the two failure tests after it:
// a failing port close leaves nothing written, and a failing save leaves capture running.
TEST_F(MainWindow, CloseRunsPortThenSettingsThenCapture) {
    frm.btnPTTClick();
    frm.FormClose();
    ASSERT_FALSE(rig.profile.Writes().empty());
    EXPECT_EQ(rig.profile.Writes().back(), "Flush");
    EXPECT_EQ(rig.wave.calls.back(), "Close");
    EXPECT_FALSE(rig.comm.open);
}

TEST_F(MainWindow, AFailingPortCloseAbandonsTheCloseBeforeAnythingIsWritten) {
    frm.btnPTTClick();
    rig.comm.fail.insert("EscapeCommFunction CLRDTR");
    // The error leaves FormClose before the save and the capture stop, so the window goes on
    // working with its port closed.
    EXPECT_THROW(frm.FormClose(), EComPort);
    EXPECT_TRUE(rig.profile.Writes().empty());
    EXPECT_EQ(rig.wave.calls.back(), "AddBuffer");  // capture goes on
    EXPECT_FALSE(frm.BComPort.Connected());
    EXPECT_EQ(view.pttCaption, "Push to talk");
    // The port is closed now: the next close completes and saves.
    rig.comm.fail.clear();
    EXPECT_NO_THROW(frm.FormClose());
    EXPECT_EQ(rig.profile.Writes().back(), "Flush");
}

TEST_F(MainWindow, AFailedSaveShowsReleasedAndTheNextCloseEndsWithoutSaving) {
    frm.btnPTTClick();
    // Writing this one key fails, after the port has been closed and before capture is stopped.
    rig.profile.failKey = "HotKey";
    try {
        frm.FormClose();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Unable to write to /cfg/brelvia/ptt.ini");
    }
    EXPECT_FALSE(rig.comm.open);
    EXPECT_EQ(rig.wave.calls.back(), "AddBuffer");
    // The port is closed, and the window says so.
    EXPECT_EQ(view.pttCaption, "Push to talk");
    EXPECT_EQ(view.trayImage, 0);
    EXPECT_FALSE(frm.Transmitting());
    EXPECT_TRUE(view.IsEnabled(C::cbRTS));

    // The second close in a row writes nothing and completes.
    const auto writes = rig.profile.Writes();
    // failKey is still set, so another try at saving would raise again and the window could never
    // be closed. The second close gives up the save instead.
    EXPECT_NO_THROW(frm.FormClose());
    EXPECT_EQ(rig.profile.Writes(), writes);
    EXPECT_EQ(rig.wave.calls.back(), "Close");
}

TEST_F(MainWindow, AFailedSaveWhileReleasedLeavesTheVoxRulesAlone) {
    view.voxOn = true;
    frm.cbEnabledVOXClick();
    rig.profile.failKey = "HotKey";
    EXPECT_THROW(frm.FormClose(), Exception);
    // Nothing was keyed, so the failed save must not run the release's view changes. They would
    // enable the hot key list while VOX is ticked.
    EXPECT_FALSE(view.IsEnabled(C::cbHotKey));
    EXPECT_FALSE(view.IsEnabled(C::btnPTT));
}

TEST_F(MainWindow, SessionEndDropsTheLinesWithoutSaving) {
    frm.btnPTTClick();
    // Unlike FormClose, this drops the port and writes no settings.
    frm.SessionEnd();
    EXPECT_FALSE(rig.comm.open);
    EXPECT_TRUE(rig.profile.Writes().empty());
}

TEST(MainWindowStart, AFailingPortListSkipsTheRestAndTheCloseKeepsTheFile) {
    Rig rig;
    rig.ports.openResult = 2;
    rig.profile.exists = true;
    // A stored value that the failed start never gets to read. It must still be there after the
    // close.
    rig.profile.values["HotKey"] = "20";
    try {
        rig.frm.FormCreate();
        FAIL();
    } catch (const EComPort& e) {
        EXPECT_STREQ(e.what(), "Ошибка обращения к системному реестру");
    }
    const TView& v = rig.frm.view;
    EXPECT_FALSE(rig.timer.running);
    EXPECT_EQ(v.width, 320);
    EXPECT_EQ(v.indicatorColor, TColor::clBlack);
    // The settings were never applied: a start that gets that far on a first run leaves 13 here.
    // Saving this view would replace the stored values with such placeholders.
    EXPECT_EQ(v.hotKeyIndex, -1);
    EXPECT_EQ(v.sensitivity, 10);
    EXPECT_TRUE(v.IsEnabled(C::seSensitivity));  // the VOX rules never ran
    EXPECT_FALSE(v.focusPTT);
    EXPECT_TRUE(rig.wave.calls.empty());

    rig.frm.FormClose();
    EXPECT_TRUE(rig.profile.Writes().empty());
    EXPECT_EQ(rig.profile.values["HotKey"], "20");
}

// A file that is there but cannot be read: said once at the start, and no close replaces it, as
// a save would put defaults in place of values it never saw.
TEST(MainWindowStart, AnUnreadableFileIsSaidOnceAndNoCloseReplacesIt) {
    // The readable run is the control: the same steps then do write the file, which shows that the
    // missing writes of the other run come from the unreadable file.
    for (const bool readable : {true, false}) {
        SCOPED_TRACE(readable ? "readable" : "unreadable");
        Rig rig;
        rig.profile.exists = true;
        rig.profile.readable = readable;
        rig.frm.FormCreate();
        const TView& v = rig.frm.view;
        EXPECT_EQ(v.trayMessageCount, readable ? 0u : 1u);
        if (!readable) {
            EXPECT_EQ(v.trayMessage,
                      "Файл настроек не удалось прочитать; он оставлен как есть, настройки не "
                      "сохраняются: /cfg/brelvia/ptt.ini");
        }
        // Ordinary use in between must neither repeat the message nor allow the save again.
        rig.frm.btnPTTClick();
        rig.frm.btnPTTClick();
        // The close counts as complete although nothing was saved.
        EXPECT_TRUE(rig.frm.FormClose());
        EXPECT_EQ(rig.profile.Writes().empty(), !readable);
        EXPECT_EQ(v.trayMessageCount, readable ? 0u : 1u);
    }
}

TEST(MainWindowStart, AnAudioFailureLeavesTheEarlierStepsInEffect) {
    Rig rig;
    // With no input device the start raises, but the port choice, the settings, the VOX rules and
    // the focus were set before that and stay.
    rig.wave.devices = 0;
    EXPECT_THROW(rig.frm.FormCreate(), Exception);
    const TView& v = rig.frm.view;
    EXPECT_EQ(v.portIndex, 0);
    EXPECT_EQ(v.hotKeyIndex, 13);
    EXPECT_FALSE(v.IsEnabled(C::seSensitivity));
    EXPECT_TRUE(v.focusPTT);
    // Closing still completes without a message.
    EXPECT_NO_THROW(rig.frm.FormClose());
}

TEST(MainWindowStart, VoxIsOffAfterEveryStart) {
    Rig rig;
    rig.profile.exists = true;
    // Ticked by hand before the start, so finding it off afterwards shows that FormCreate cleared
    // it.
    rig.frm.view.voxOn = true;
    rig.frm.FormCreate();
    EXPECT_FALSE(rig.frm.view.voxOn);
    EXPECT_TRUE(rig.frm.view.IsEnabled(C::btnPTT));
}

// The rule compares the last character with the full stop. "?" and "9" come after it in ASCII and
// get one, even where it looks odd, while "," and "-" come before it and do not. The Cyrillic
// endings must count as above it too; bytes compared as signed would turn negative and lose the
// stop. An empty text stays empty.
TEST(ErrorReport, FullStopIsAppendedAfterCharactersAboveIt) {
    const std::pair<std::string, std::string> cases[] = {
        {"Порт занят другой программой", "Порт занят другой программой."},
        {"Unable to write to /x/ptt.ini", "Unable to write to /x/ptt.ini."},
        {"Done.", "Done."},
        {"Why?", "Why?."},
        {"Count 9", "Count 9."},
        {"trailing-", "trailing-"},
        {"comma,", "comma,"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(ReportText(in), out) << in;
}

// The directory goes first, with either kind of slash, and only then is the name cut, so the stop
// in "my.dir" does no harm. The first letter keeps its case and the rest become lower case:
// "BRELVIA.v2.exe" is cut to "BRELVIA" and gives "Brelvia", while "pTT" gives "ptt".
TEST(ErrorReport, TitleIsTheFileNameCutAtItsFirstFullStop) {
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\Radio\\KEYER.EXE", "Keyer"},  {"/usr/bin/brelvia", "brelvia"},
        {"/opt/BRELVIA.v2.exe", "Brelvia"}, {"/opt/my.dir/pTT", "ptt"},
        {"MixedCase", "Mixedcase"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(ApplicationTitle(in), out) << in;
}

// A report that comes again while it is open is not stacked on top of it; another one is, and
// once a report is closed it may come again.
TEST(ErrorReport, TheSameReportIsNotShownAgainWhileItIsOpen) {
    // Opening returns whether the report may be shown and, if so, notes it as open. A refused one
    // is not counted, so the three refusals below need no Closed of their own and a single Closed
    // frees the text again.
    TOpenReports reports;
    EXPECT_FALSE(reports.Any());
    EXPECT_TRUE(reports.Opening("Ошибка работы с буфером данных."));
    EXPECT_FALSE(reports.Opening("Ошибка работы с буфером данных."));
    EXPECT_TRUE(reports.Opening("Порт не выбран."));
    EXPECT_FALSE(reports.Opening("Ошибка работы с буфером данных."));
    reports.Closed("Порт не выбран.");
    EXPECT_TRUE(reports.Any());
    EXPECT_FALSE(reports.Opening("Ошибка работы с буфером данных."));
    reports.Closed("Ошибка работы с буфером данных.");
    EXPECT_FALSE(reports.Any());
    EXPECT_TRUE(reports.Opening("Ошибка работы с буфером данных."));
}

}  // namespace
}  // namespace brelvia::test
