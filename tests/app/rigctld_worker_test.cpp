// rigctld through the worker: the window never waits for the rig. Between a press and the rig's
// answer (the fake worker's RunAll) the window shows what was confirmed last; presses made
// meanwhile are followed once the rig has answered; a close waits for the rig's release.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/doubles.h"
#include "tests/support/raised.h"

namespace brelvia::test {
namespace {

using Strings = std::vector<std::string>;
constexpr int kEsc = 0x1B, kEscRow = 13;

class RigctldOnWorker : public ::testing::Test {
public:
    void SetUp() override {
        rig.profile.exists = true;
        rig.profile.values = {{"CommPort", "rigctld:localhost:4532"}};
        frm.FormCreate();
    }
    // The rig answers what is posted; the window hears of it. The report, if any.
    std::string Answer() {
        rig.worker.RunAll();
        return Raised([&] { frm.KeyerDone(); });
    }
    bool ShownKeyed() const {
        return frm.Transmitting() && view.pttCaption == kCaptionKeyed &&
               view.indicatorColor == TColor::clLime && view.trayImage == 1;
    }
    bool ShownReleased() const {
        return !frm.Transmitting() && view.pttCaption == kCaptionReleased &&
               view.indicatorColor != TColor::clLime && view.trayImage == 0;
    }
    WorkerRig rig;
    TfrmMain& frm = rig.frm;
    TView& view = rig.frm.view;
};

// The toggle shows keyed only once the rig confirmed it; presses made before the rig answered
// count, one toggle each, once it has.
TEST_F(RigctldOnWorker, PressesBeforeTheAnswerAreFollowedOnceTheRigAnswered) {
    struct Case {
        const char* name;
        int presses;
        Strings sent;
        bool keyed;
    } cases[] = {
        {"one press keys", 1, {"T 1"}, true},
        {"a second press releases what the first keyed", 2, {"T 1", "T 0"}, false},
        {"a third keys again", 3, {"T 1"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkerRig r;
        r.profile.exists = true;
        r.profile.values = {{"CommPort", "rigctld:localhost:4532"}};
        r.frm.FormCreate();
        for (int i = 0; i < c.presses; ++i) r.frm.btnPTTClick();
        EXPECT_TRUE(r.net.calls.empty());  // nothing on this thread
        EXPECT_FALSE(r.frm.Transmitting());
        EXPECT_EQ(r.frm.view.pttCaption, kCaptionReleased);
        // Each answer may post the next step; the window settles once nothing is posted.
        for (int step = 0; step < 3; ++step) {
            r.worker.RunAll();
            r.frm.KeyerDone();
        }
        EXPECT_EQ(r.net.Sent(), c.sent);
        EXPECT_EQ(r.frm.Transmitting(), c.keyed);
        EXPECT_EQ(r.frm.view.pttCaption, c.keyed ? kCaptionKeyed : kCaptionReleased);
    }
}

TEST_F(RigctldOnWorker, TheLineShowsKeyedUntilTheRigConfirmedTheRelease) {
    frm.btnPTTClick();
    EXPECT_EQ(Answer(), "");
    ASSERT_TRUE(ShownKeyed());
    frm.btnPTTClick();
    EXPECT_TRUE(ShownKeyed());
    EXPECT_TRUE(frm.WatchNeeded());
    EXPECT_EQ(Answer(), "");
    EXPECT_TRUE(ShownReleased());
    EXPECT_EQ(rig.net.Sent(), (Strings{"T 1", "T 0"}));
    EXPECT_EQ(rig.net.openSockets, 0);
}

// A hot key held to talk and let go before the rig answered the keying leaves it released.
TEST_F(RigctldOnWorker, AHotKeyLetGoBeforeTheKeyingWasAnsweredReleases) {
    view.hotKeyIndex = kEscRow;
    view.holdToTalk = true;
    frm.cbHotKeyChange();
    rig.keys.state[kEsc] = static_cast<int16_t>(0x8001);
    frm.sTimerTimer();
    rig.keys.state[kEsc] = 0;
    frm.sTimerTimer();
    EXPECT_EQ(Answer(), "");  // keyed; the release follows at once
    EXPECT_EQ(Answer(), "");
    EXPECT_TRUE(ShownReleased());
    EXPECT_EQ(rig.net.Sent(), (Strings{"T 1", "T 0"}));
}

// No answer to "T 1": the rig may have keyed. Released over a new connection and confirmed by
// the rig itself, the window shows Released; otherwise it shows the rig keyed (next test).
TEST_F(RigctldOnWorker, AFailedKeyingIsReportedOnceTheRigHasNotAnswered) {
    rig.net.answers = {"", "RPRT 0", "0"};  // no answer to "T 1"
    frm.btnPTTClick();
    EXPECT_EQ(Answer(), "Связь с rigctld потеряна: localhost:4532");
    EXPECT_TRUE(ShownReleased());
    // Nothing follows by itself: the next press keys afresh.
    rig.worker.RunAll();
    EXPECT_EQ(rig.net.Sent(), (Strings{"T 1", "T 0", "t"}));
    frm.btnPTTClick();
    EXPECT_EQ(Answer(), "");
    EXPECT_TRUE(ShownKeyed());
}

// The close releases through the worker and waits for the rig's answer; once it came, the
// front-end closes again and the settings are saved then.
TEST_F(RigctldOnWorker, TheCloseWaitsForTheRigToConfirmTheRelease) {
    frm.btnPTTClick();
    EXPECT_EQ(Answer(), "");
    rig.profile.calls.clear();
    EXPECT_FALSE(frm.FormClose());
    EXPECT_TRUE(ShownKeyed());
    EXPECT_TRUE(rig.profile.calls.empty());
    EXPECT_FALSE(frm.CloseWanted());
    EXPECT_EQ(Answer(), "");
    EXPECT_TRUE(ShownReleased());
    EXPECT_TRUE(frm.CloseWanted());
    EXPECT_FALSE(frm.CloseWanted());  // said once
    EXPECT_TRUE(frm.FormClose());
    EXPECT_FALSE(rig.profile.calls.empty());
    EXPECT_EQ(rig.net.Sent(), (Strings{"T 1", "T 0"}));
}

// A close during the keying waits for it, then releases, then closes.
TEST_F(RigctldOnWorker, ACloseDuringTheKeyingReleasesWhatItKeyedFirst) {
    frm.btnPTTClick();
    EXPECT_FALSE(frm.FormClose());
    EXPECT_EQ(Answer(), "");
    EXPECT_FALSE(frm.CloseWanted());
    EXPECT_EQ(Answer(), "");
    EXPECT_TRUE(ShownReleased());
    EXPECT_TRUE(frm.CloseWanted());
    EXPECT_TRUE(frm.FormClose());
    EXPECT_EQ(rig.net.Sent(), (Strings{"T 1", "T 0"}));
}

// A refused release abandons the close with the report and keeps "On AIR"; the next close ends
// the program all the same, without waiting for the rig again.
TEST_F(RigctldOnWorker, ARefusedReleaseAbandonsTheCloseOnceNeverTwice) {
    frm.btnPTTClick();
    EXPECT_EQ(Answer(), "");
    rig.net.answers = {"RPRT -1"};
    EXPECT_FALSE(frm.FormClose());
    EXPECT_EQ(Answer(), "rigctld отказал в команде PTT: localhost:4532, RPRT -1");
    EXPECT_TRUE(ShownKeyed());
    EXPECT_FALSE(frm.CloseWanted());
    rig.net.answers = {"RPRT -1"};
    EXPECT_TRUE(frm.FormClose());
}

// The second close may come while the watch's retry is under way: it waits for that retry,
// and then ends the program whatever the rig said.
TEST_F(RigctldOnWorker, ASecondCloseDuringARetryEndsOnceTheRetryEnded) {
    frm.btnPTTClick();
    EXPECT_EQ(Answer(), "");
    rig.net.answers = {"RPRT -1"};
    EXPECT_FALSE(frm.FormClose());
    EXPECT_NE(Answer(), "");
    rig.net.answers = {"RPRT -1"};
    frm.WatchTick();  // a retry, under way
    EXPECT_FALSE(frm.FormClose());
    EXPECT_EQ(Answer(), "");
    EXPECT_TRUE(frm.CloseWanted());
    rig.net.answers = {"RPRT -1"};
    EXPECT_TRUE(frm.FormClose());
}

// The watch tries an unconfirmed release again at each tick, never while one is under way.
TEST_F(RigctldOnWorker, AnUnconfirmedReleaseIsTriedAgainAtEachTickUntilConfirmed) {
    frm.btnPTTClick();
    EXPECT_EQ(Answer(), "");
    rig.net.answers = {"RPRT -1"};
    frm.btnPTTClick();
    EXPECT_NE(Answer(), "");
    EXPECT_TRUE(ShownKeyed());
    rig.net.answers = {"RPRT -1"};
    frm.WatchTick();
    frm.WatchTick();  // the first retry is still under way: nothing more is posted
    EXPECT_EQ(rig.worker.jobs.size(), 1u);
    EXPECT_EQ(Answer(), "");  // refused again: said once, already
    EXPECT_TRUE(ShownKeyed());
    rig.net.answers = {"RPRT 0", "0"};
    frm.WatchTick();
    EXPECT_EQ(Answer(), "");
    EXPECT_TRUE(ShownReleased());
    EXPECT_EQ(rig.net.Sent().back(), "t");
}

// A link lost while keyed: one report from the watch, the release that follows on the worker adds
// none, and nothing keys again without a press, however often the link drops.
TEST_F(RigctldOnWorker, ALostLinkIsReleasedOnceAndNeverKeyedAgainWithoutAPress) {
    frm.btnPTTClick();
    EXPECT_EQ(Answer(), "");
    rig.net.lost = true;  // dropped; a new connection is taken
    EXPECT_EQ(Raised([&] { frm.WatchTick(); }), "Связь с rigctld потеряна: localhost:4532");
    EXPECT_TRUE(ShownKeyed());  // until the release over a new connection is confirmed
    EXPECT_EQ(Answer(), "");
    EXPECT_TRUE(ShownReleased());
    for (int tick = 0; tick < 20; ++tick) {
        frm.WatchTick();
        EXPECT_EQ(Answer(), "");
    }
    EXPECT_TRUE(ShownReleased());
    EXPECT_EQ(rig.net.Sent(), (Strings{"T 1", "T 0", "T 0"}));
    EXPECT_EQ(rig.net.openSockets, 0);
    // A press keys again.
    frm.btnPTTClick();
    EXPECT_EQ(Answer(), "");
    EXPECT_TRUE(ShownKeyed());
}

// A press made while the lost link's release was under way is a new press: it is followed.
TEST_F(RigctldOnWorker, APressDuringTheReleaseOfALostLinkIsFollowed) {
    frm.btnPTTClick();
    EXPECT_EQ(Answer(), "");
    rig.net.lost = true;
    EXPECT_NE(Raised([&] { frm.WatchTick(); }), "");
    frm.btnPTTClick();
    EXPECT_EQ(Answer(), "");  // released; the press keys again
    EXPECT_EQ(Answer(), "");
    EXPECT_TRUE(ShownKeyed());
    EXPECT_EQ(rig.net.Sent(), (Strings{"T 1", "T 0", "T 0", "T 1"}));
}

// rigctld out of reach while keyed: its rig may go on transmitting (rigctld holds PTT after its
// client has gone). The window shows it keyed after one report; the watch tries the release
// quietly at each tick, one try at a time, and shows Released once the rig says it stopped.
TEST_F(RigctldOnWorker, ARigctldOutOfReachWhileKeyedShowsKeyedUntilTheRigStopped) {
    frm.btnPTTClick();
    EXPECT_EQ(Answer(), "");
    rig.net.lost = true;
    rig.net.refuseConnects = 4;
    EXPECT_EQ(Raised([&] { frm.WatchTick(); }), "Связь с rigctld потеряна: localhost:4532");
    EXPECT_EQ(Answer(), "");
    EXPECT_TRUE(ShownKeyed());
    EXPECT_TRUE(frm.WatchNeeded());
    for (int tick = 0; tick < 3; ++tick) {
        frm.WatchTick();
        frm.WatchTick();  // one try at a time
        EXPECT_EQ(rig.worker.jobs.size(), 1u);
        EXPECT_EQ(Answer(), "");
        EXPECT_TRUE(ShownKeyed());
    }
    rig.net.answers = {"RPRT 0", "0"};
    frm.WatchTick();
    EXPECT_EQ(Answer(), "");
    EXPECT_TRUE(ShownReleased());
    EXPECT_FALSE(frm.WatchNeeded());
    EXPECT_EQ(rig.net.Sent(), (Strings{"T 1", "T 0", "T 0", "t"}));
    EXPECT_EQ(rig.net.openSockets, 0);
}

// Out of reach, the first close is abandoned with the report; the next ends the program all
// the same, and the release guard goes on trying.
TEST_F(RigctldOnWorker, ACloseWhileOutOfReachIsAbandonedOnceNeverTwice) {
    frm.btnPTTClick();
    EXPECT_EQ(Answer(), "");
    rig.net.lost = true;
    rig.net.refuseConnects = 100;
    EXPECT_NE(Raised([&] { frm.WatchTick(); }), "");
    EXPECT_EQ(Answer(), "");
    EXPECT_FALSE(frm.FormClose());
    EXPECT_EQ(Answer(), "Связь с rigctld потеряна: localhost:4532");
    EXPECT_TRUE(ShownKeyed());
    EXPECT_FALSE(frm.CloseWanted());
    EXPECT_TRUE(frm.FormClose());
    EXPECT_EQ(rig.guard.calls, (Strings{"Keying rigctld localhost:4532"}));
}

}  // namespace
}  // namespace brelvia::test
