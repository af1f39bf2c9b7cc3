// The transmit time-out: a line keyed longer than the time-out, by any trigger, is released at
// the next watch tick exactly as a release is, with a message beside the tray icon. Time is a
// clock the test turns; the watch ticks every 150 ms as the front-ends run it while keyed.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/language.h"
#include "tests/app/doubles.h"
#include "tests/support/fake_clock.h"
#include "tray/txtimeout.h"

namespace brelvia::test {
namespace {

using C = TControl;

constexpr int kEsc = 0x1B;
constexpr int kTickMs = 150;
constexpr int16_t kDown = static_cast<int16_t>(0x8001);
constexpr int kLoud = 64, kQuiet = 0;  // peaks of a block: level 50 and 0 (sensitivity 25)

// Public: the table of triggers drives it.
class TxTimeout : public ::testing::Test {
public:
    void SetUp() override {
        clock.now = 1000000;
        frm.SetClock(clock);
        frm.FormCreate();  // a first run: DTR ticked, hot key row 13 (Esc), sensitivity 25
        view.txTimeout = 60;
    }
    void Block(int peak) {
        rig.wave.ReturnBlockPeak(peak, [this] { frm.MMWimData(); });
    }
    void SetVox(bool on) {
        view.voxOn = on;
        frm.cbEnabledVOXClick();
    }
    void HotKey(bool down) {
        rig.keys.state[kEsc] = down ? kDown : 0;
        frm.sTimerTimer();
    }
    // One 150 ms step of the running program: the hot key poll and the watch, the VOX release
    // timer each second, with `voice` still speaking into the microphone.
    void Step(int voice = kLoud) {
        clock.now += kTickMs;
        frm.sTimerTimer();
        frm.WatchTick();
        if ((clock.now / kTickMs) % 7 == 0) {
            Block(voice);
            if (rig.timer.running) frm.sTimer_DelayTimer();
        }
    }
    // Steps until the line is released or `ms` have passed; the time keyed when released, -1
    // when still keyed.
    int64_t StepUntilReleased(int64_t ms, int64_t keyedAt) {
        for (const int64_t end = clock.now + ms; clock.now < end;) {
            Step();
            if (!frm.Transmitting()) return clock.now - keyedAt;
        }
        return -1;
    }

    Rig rig;
    TfrmMain& frm = rig.frm;
    TView& view = rig.frm.view;
    test::TFakeClock clock;
};

struct Trigger {
    const char* name;
    std::function<void(TxTimeout&)> key;
};

// Each trigger: keyed at one moment, still keyed one tick before the time-out, released at the
// first tick at or after it; the release is the toggle's own (the same port calls, the same
// view, the VOX release timer stopped), and one message says why.
TEST_F(TxTimeout, EveryTriggerIsReleasedAtTheTimeOutAsAReleaseIs) {
    // What a release by the button does, for comparison.
    frm.btnPTTClick();
    rig.comm.calls.clear();
    frm.btnPTTClick();
    const Trace releaseCalls = rig.comm.calls;
    // The port calls but the watch's status questions.
    auto portCalls = [this] {
        Trace out;
        for (const std::string& call : rig.comm.calls)
            if (call != "GetCommModemStatus") out.push_back(call);
        return out;
    };
    const TView released = view;

    const Trigger triggers[] = {
        {"button", [](TxTimeout& t) { t.frm.btnPTTUserClick(); }},
        {"hot key",
         [](TxTimeout& t) {
             t.HotKey(true);
             t.HotKey(false);
         }},
        {"hot key held (hold to talk)",
         [](TxTimeout& t) {
             t.view.holdToTalk = true;
             t.HotKey(true);
         }},
        {"VOX",
         [](TxTimeout& t) {
             t.SetVox(true);
             t.Block(kLoud);
         }},
    };
    for (const Trigger& trigger : triggers) {
        SCOPED_TRACE(trigger.name);
        TxTimeout& t = *this;
        view.holdToTalk = false;
        SetVox(false);
        HotKey(false);
        const unsigned messages = view.trayMessageCount;
        const int64_t keyedAt = clock.now;
        trigger.key(t);
        ASSERT_TRUE(frm.Transmitting());
        rig.comm.calls.clear();

        EXPECT_EQ(StepUntilReleased(120000, keyedAt), 60000);
        EXPECT_EQ(portCalls(), releaseCalls);
        EXPECT_FALSE(rig.comm.open);
        EXPECT_EQ(view.pttCaption, released.pttCaption);
        EXPECT_EQ(view.indicatorColor, released.indicatorColor);
        EXPECT_EQ(view.trayImage, 0);
        for (C c : {C::cbCommPort_List, C::cbRTS, C::cbDTR, C::cbMinimizeOnStart})
            EXPECT_TRUE(view.IsEnabled(c)) << static_cast<int>(c);
        EXPECT_FALSE(rig.timer.running);
        EXPECT_EQ(view.trayMessageCount, messages + 1);
        EXPECT_EQ(view.trayMessage, TxTimeoutMessage(60, view.voxOn));
        // Released, with capture running: the watch has nothing left to do.
        EXPECT_FALSE(frm.WatchNeeded());
    }
}

TEST_F(TxTimeout, NoneNeverReleases) {
    view.txTimeout = 0;
    frm.btnPTTClick();
    EXPECT_EQ(StepUntilReleased(int64_t{2} * 3600 * 1000, clock.now), -1);
    EXPECT_TRUE(rig.comm.open);
    EXPECT_EQ(view.trayMessageCount, 0u);
}

// The time-out counts from the latest keying: a release and a new keying start it afresh.
TEST_F(TxTimeout, AReleaseBeforeTheTimeOutStartsItAfresh) {
    frm.btnPTTClick();
    EXPECT_EQ(StepUntilReleased(50000, clock.now), -1);
    frm.btnPTTClick();
    for (int i = 0; i < 20; ++i) Step();
    const int64_t keyedAgain = clock.now;
    frm.btnPTTClick();
    EXPECT_EQ(StepUntilReleased(120000, keyedAgain), 60000);
    EXPECT_EQ(view.trayMessageCount, 1u);
}

// A voice that goes on after the time-out does not key again at once: VOX waits for a block
// below the sensitivity, then keys at the next loud one.
TEST_F(TxTimeout, VoxKeysAgainOnlyAfterAQuietBlock) {
    SetVox(true);
    Block(kLoud);
    ASSERT_EQ(StepUntilReleased(120000, clock.now), 60000);
    EXPECT_NE(view.trayMessage.find("VOX"), std::string::npos);
    for (int i = 0; i < 50; ++i) Step(kLoud);
    EXPECT_FALSE(frm.Transmitting());
    EXPECT_FALSE(rig.comm.open);

    Block(kQuiet);
    EXPECT_FALSE(frm.Transmitting());
    Block(kLoud);
    EXPECT_TRUE(frm.Transmitting());
    EXPECT_TRUE(rig.timer.running);
}

// After the time-out the button and the hot key key again at their next press; a hot key held
// through the time-out keys nothing when it comes up, nor releases what keyed later.
TEST_F(TxTimeout, ANewPressAfterTheTimeOutKeysAgain) {
    frm.btnPTTUserClick();
    ASSERT_EQ(StepUntilReleased(120000, clock.now), 60000);
    frm.btnPTTUserClick();
    EXPECT_TRUE(frm.Transmitting());
    frm.btnPTTUserClick();

    HotKey(true);
    HotKey(false);
    ASSERT_EQ(StepUntilReleased(120000, clock.now), 60000);
    HotKey(true);
    EXPECT_TRUE(frm.Transmitting());
    HotKey(false);
    HotKey(true);
    HotKey(false);
    EXPECT_FALSE(frm.Transmitting());

    view.holdToTalk = true;
    HotKey(true);
    ASSERT_EQ(StepUntilReleased(120000, clock.now), 60000);
    for (int i = 0; i < 10; ++i) HotKey(true);  // still held: nothing keys
    EXPECT_FALSE(frm.Transmitting());
    frm.btnPTTUserClick();
    HotKey(false);  // coming up, it leaves the button's keying alone
    EXPECT_TRUE(frm.Transmitting());
    frm.btnPTTUserClick();
    HotKey(true);
    EXPECT_TRUE(frm.Transmitting());
    HotKey(false);
    EXPECT_FALSE(frm.Transmitting());
}

// A release that fails still ends closed and shows Released; the message has been given first
// and the failure is reported once.
TEST_F(TxTimeout, AFailingReleaseStillEndsReleasedWithTheMessage) {
    frm.btnPTTClick();
    clock.now += 60000;
    rig.comm.fail.insert("EscapeCommFunction CLRDTR");
    EXPECT_THROW(frm.WatchTick(), EComPort);
    EXPECT_FALSE(rig.comm.open);
    EXPECT_FALSE(frm.Transmitting());
    EXPECT_EQ(view.pttCaption, kCaptionReleased);
    EXPECT_EQ(view.trayMessageCount, 1u);
    EXPECT_NO_THROW(frm.WatchTick());
}

// A time-out chosen while keyed counts from the keying.
TEST_F(TxTimeout, ATimeOutChosenWhileKeyedCountsFromTheKeying) {
    view.txTimeout = 0;
    frm.btnPTTClick();
    const int64_t keyedAt = clock.now;
    EXPECT_EQ(StepUntilReleased(90000, keyedAt), -1);
    view.txTimeout = 60;
    Step();
    EXPECT_FALSE(frm.Transmitting());
}

// A time-out in the file that cannot be read leaves the line without one: that is said once, at
// start, and the value stays in the file until the operator chooses a time-out in the menu.
TEST(UnreadableTxTimeout, IsSaidOnceAndKeptUntilTheOperatorChooses) {
    struct Row {
        const char* stored;
        int chosen;  // -1: the operator chooses nothing
        const char* saved;
        bool said;
    };
    const Row rows[] = {
        {"2.5", -1, "2.5", true},
        {"1e1", -1, "1e1", true},
        {"99999999999", -1, "99999999999", true},
        {"2.5", 0, "0", true},
        {"2.5", 300, "300", true},
        {"60", -1, "60", false},
        {"-5", -1, "0", false},
        {"0x3C", -1, "60", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.stored) + " chosen " + std::to_string(r.chosen));
        Rig rig;
        TView& view = rig.frm.view;
        rig.profile.exists = true;
        rig.profile.values = {{"CommPort", "ttyUSB0"}, {"TransmitTimeout", r.stored}};
        rig.frm.FormCreate();
        EXPECT_EQ(view.trayMessageCount, r.said ? 1u : 0u);
        if (r.said) {
            EXPECT_EQ(view.txTimeout, 0);
            EXPECT_EQ(view.trayMessage, TxTimeoutUnreadMessage(r.stored, rig.profile.Path()));
        }
        // A line keyed for hours is not released, and nothing more is said.
        test::TFakeClock clock;
        rig.frm.SetClock(clock);
        if (r.said) {
            rig.frm.btnPTTClick();
            clock.now += int64_t{5} * 3600 * 1000;
            rig.frm.WatchTick();
            EXPECT_TRUE(rig.frm.Transmitting());
            EXPECT_EQ(view.trayMessageCount, 1u);
            rig.frm.btnPTTClick();
        }
        if (r.chosen >= 0) {
            view.txTimeout = r.chosen;
            rig.frm.TxTimeoutChange();
        }
        rig.frm.FormClose();
        EXPECT_EQ(rig.profile.values["TransmitTimeout"], r.saved);
    }
}

TEST(TxTimeoutTexts, MenuItemsAndMessage) {
    auto captions = [](int current) {
        std::string out;
        for (const TTxTimeoutItem& i : TxTimeoutMenu(current))
            out.append(out.empty() ? "" : "|")
                .append(InLanguage(i.caption, TLanguage::English))
                .append("=")
                .append(std::to_string(i.seconds))
                .append(i.checked ? "*" : "");
        return out;
    };
    const std::string menu =
        "Off=0|1 minute=60|2 minutes=120|3 minutes=180|5 minutes=300|"
        "10 minutes=600";
    EXPECT_EQ(captions(0),
              "Off=0*|1 minute=60|2 minutes=120|3 minutes=180|5 minutes=300|"
              "10 minutes=600");
    EXPECT_EQ(captions(300),
              "Off=0|1 minute=60|2 minutes=120|3 minutes=180|5 minutes=300*|"
              "10 minutes=600");
    EXPECT_EQ(captions(1), menu + "|1 second=1*");
    EXPECT_EQ(captions(90), menu + "|90 seconds=90*");
    EXPECT_EQ(captions(240), menu + "|4 minutes=240*");
    EXPECT_EQ(InLanguage(TxTimeoutMessage(300, false), TLanguage::English),
              "Transmit time-out: the line was keyed for 5 minutes and has been released.");
    EXPECT_EQ(InLanguage(TxTimeoutMessage(60, true), TLanguage::English),
              "Transmit time-out: the line was keyed for 1 minute and has been released. "
              "VOX keys again after a pause.");
    EXPECT_EQ(InLanguage(TxTimeoutUnreadMessage("2.5", "/cfg/ptt.ini"), TLanguage::English),
              "Transmit time-out is off: \"TransmitTimeout=2.5\" in /cfg/ptt.ini cannot be read "
              "as a number of seconds.");
}

// Russian counts take one of three forms, English ones two; a whole number of minutes is
// said in minutes in both.
TEST(TxTimeoutTexts, DurationsInEachLanguage) {
    const struct {
        int seconds;
        const char* russian;
        const char* english;
    } cases[] = {
        {1, "1 секунда", "1 second"},     {2, "2 секунды", "2 seconds"},
        {5, "5 секунд", "5 seconds"},     {11, "11 секунд", "11 seconds"},
        {21, "21 секунда", "21 seconds"}, {22, "22 секунды", "22 seconds"},
        {90, "90 секунд", "90 seconds"},  {112, "112 секунд", "112 seconds"},
        {60, "1 минута", "1 minute"},     {180, "3 минуты", "3 minutes"},
        {300, "5 минут", "5 minutes"},    {1260, "21 минута", "21 minutes"},
        {840, "14 минут", "14 minutes"},  {1440, "24 минуты", "24 minutes"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DurationText(c.seconds), c.russian) << c.seconds;
        EXPECT_EQ(InLanguage(DurationText(c.seconds), TLanguage::English), c.english) << c.seconds;
    }
    EXPECT_EQ(TxTimeoutMessage(1260, true),
              "Тайм-аут передачи (21 минута) истёк: линия отпущена. VOX снова включит передачу "
              "после паузы.");
    EXPECT_EQ(InLanguage(TxTimeoutMessage(1260, true), TLanguage::English),
              "Transmit time-out: the line was keyed for 21 minutes and has been released. VOX "
              "keys again after a pause.");
}

}  // namespace
}  // namespace brelvia::test
