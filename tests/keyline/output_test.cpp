// One output's keying state, over a keyer that answers at once and over one that answers later
// (the real TAsyncKeyer on a worker that runs when the test says): every transition from every
// state, what the window is to show, what is reported, and what the presses made meanwhile ask.
#include "keyline/output.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "keyline/keyer_async.h"
#include "tests/support/fake_keyer.h"
#include "tests/support/fake_worker.h"
#include "tests/support/raised.h"

namespace brelvia::test {
namespace {

using S = TOutputState;
using F = TOutput::TFollow;

// An output over a keyer that answers later.
struct Station {
    // What is still posted runs before the keyer goes, as the real worker's would.
    ~Station() { worker.RunAll(); }
    TFakeKeyer keyer;
    TFakeWorker worker;
    TAsyncKeyer async{keyer, worker};
    TOutput output;
    TKeyRequest request;

    // The worker runs what was posted; the window hears of it. The report, if any.
    std::string Answer(F& follow, bool closing = false) {
        worker.RunAll();
        return Raised([&] { output.Answered(follow, closing); });
    }
    std::string Answer() {
        F follow = F::Nothing;
        return Answer(follow);
    }
    std::string Key() {
        return Raised([&] { output.Key(async, request); });
    }
    std::string Release() {
        return Raised([&] { output.Release(); });
    }
    std::string Watch() {
        return Raised([&] { output.Watch(); });
    }
    // Brings the output into `state`, the normal way.
    void Reach(S state) {
        switch (state) {
            case S::Released:
                return;
            case S::Keying:
                Key();
                return;
            case S::Keyed:
                Key();
                Answer();
                return;
            case S::Releasing:
                Reach(S::Keyed);
                Release();
                return;
            case S::Unconfirmed:
                Reach(S::Keyed);
                keyer.mayTransmit = true;
                keyer.failOnce = "Release";
                Release();
                Answer();
                keyer.mayTransmit = false;
                return;
            case S::Lost:
                Reach(S::Keyed);
                keyer.gone = true;
                Watch();
                keyer.gone = false;
                return;
        }
    }
};

TEST(Output, ReachesEachStateAndShowsOnAirWhileTheTargetMayTransmit) {
    const struct {
        S state;
        bool onAir;
        bool busy;
    } cases[] = {
        {S::Released, false, false}, {S::Keying, false, true},      {S::Keyed, true, false},
        {S::Releasing, true, true},  {S::Unconfirmed, true, false}, {S::Lost, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StateName(c.state));
        Station s;
        s.Reach(c.state);
        EXPECT_EQ(s.output.State(), c.state);
        EXPECT_EQ(s.output.ShowsKeyed(), c.onAir);
        EXPECT_EQ(s.output.Busy(), c.busy);
    }
}

// The answer of the target, from each state that waits for one: the state it leaves, what is
// reported, and what the presses made meanwhile ask for (the window's wish turned `turns` times).
TEST(Output, TheAnswerLeavesTheStateTheTargetConfirmed) {
    const struct {
        const char* what;
        S from;
        std::string fail;  // the keyer's call that fails
        bool mayTransmit;
        int turns;
        S to;
        std::string report;
        F follow;
    } cases[] = {
        {"keyed", S::Keying, "", false, 0, S::Keyed, "", F::Nothing},
        {"keyed, a press meanwhile", S::Keying, "", false, 1, S::Keyed, "", F::Release},
        {"keyed, two presses meanwhile", S::Keying, "", false, 2, S::Keyed, "", F::Nothing},
        {"the keying refused", S::Keying, "Key", false, 0, S::Released, "keying failed",
         F::Nothing},
        {"refused, a press meanwhile: not followed", S::Keying, "Key", false, 1, S::Released,
         "keying failed", F::Nothing},
        {"the keying not answered: the rig may transmit", S::Keying, "Key", true, 0, S::Unconfirmed,
         "keying failed", F::Nothing},
        {"released", S::Releasing, "", false, 0, S::Released, "", F::Nothing},
        {"released, a press meanwhile", S::Releasing, "", false, 1, S::Released, "", F::Key},
        {"the release refused", S::Releasing, "Release", true, 1, S::Unconfirmed, "release failed",
         F::Nothing},
        {"a lost link released: the failure was reported already", S::Lost, "Release", false, 0,
         S::Released, "", F::Nothing},
        {"a lost link released", S::Lost, "", false, 0, S::Released, "", F::Nothing},
        {"a lost link released, a press meanwhile", S::Lost, "", false, 1, S::Released, "", F::Key},
        {"a lost link out of reach", S::Lost, "Release", true, 0, S::Unconfirmed, "", F::Nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Station s;
        s.Reach(c.from);
        ASSERT_EQ(s.output.State(), c.from);
        for (int i = 0; i < c.turns; ++i) s.output.TurnWish();
        if (!c.fail.empty()) s.keyer.fail = {c.fail};
        s.keyer.mayTransmit = c.mayTransmit;
        F follow = F::Nothing;
        EXPECT_EQ(s.Answer(follow), c.report);
        EXPECT_EQ(s.output.State(), c.to);
        EXPECT_EQ(follow, c.follow);
        EXPECT_FALSE(s.output.Busy());
    }
}

// A close waits for the answer: a failure that follows one reported already is raised all the
// same, since it abandons the close.
TEST(Output, AQuietFailureIsRaisedWhenACloseWaitsForIt) {
    Station s;
    s.Reach(S::Lost);
    s.keyer.fail = {"Release"};
    s.keyer.mayTransmit = true;
    F follow = F::Nothing;
    EXPECT_EQ(s.Answer(follow, true), "release failed");
    EXPECT_EQ(s.output.State(), S::Unconfirmed);
}

// The watch, from each state: only a keyed target is checked, only an unconfirmed release is
// tried again (quietly), and nothing is posted while the target has not answered.
TEST(Output, TheWatchChecksAKeyedTargetAndRetriesAnUnconfirmedRelease) {
    const struct {
        S from;
        bool gone;
        std::vector<std::string> calls;  // of the keyer, once the worker has run
        S to;
        std::string report;
    } cases[] = {
        {S::Released, false, {}, S::Released, ""},
        {S::Keying, true, {"Key"}, S::Keyed, ""},
        {S::Keyed, false, {"CheckPresent"}, S::Keyed, ""},
        {S::Keyed, true, {"CheckPresent", "Release"}, S::Released, "target gone"},
        {S::Releasing, true, {"Release"}, S::Released, ""},
        {S::Unconfirmed, false, {"Release"}, S::Released, ""},
        {S::Lost, true, {"Release"}, S::Released, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StateName(c.from));
        Station s;
        s.Reach(c.from);
        s.keyer.calls.clear();
        s.keyer.gone = c.gone;
        EXPECT_EQ(s.Watch(), c.report);
        EXPECT_EQ(s.Answer(), "");
        EXPECT_EQ(s.keyer.calls, c.calls);
        EXPECT_EQ(s.output.State(), c.to);
    }
}

// A release not confirmed is tried again at each tick, quietly, until the target confirms it;
// a press tries it too, and reports.
TEST(Output, AnUnconfirmedReleaseIsTriedUntilConfirmed) {
    Station s;
    s.Reach(S::Unconfirmed);
    s.keyer.mayTransmit = true;
    s.keyer.fail = {"Release"};
    for (int tick = 0; tick < 3; ++tick) {
        EXPECT_EQ(s.Watch(), "");
        EXPECT_EQ(s.Answer(), "");
        EXPECT_EQ(s.output.State(), S::Unconfirmed);
        EXPECT_TRUE(s.output.ShowsKeyed());
    }
    EXPECT_EQ(s.Release(), "");  // posted; its answer reports
    EXPECT_EQ(s.Answer(), "release failed");
    s.keyer.fail.clear();
    EXPECT_EQ(s.Watch(), "");
    EXPECT_EQ(s.Answer(), "");
    EXPECT_EQ(s.output.State(), S::Released);
    EXPECT_EQ(s.keyer.Count("Release"), 6);
}

// A lost link never keys again by itself, whatever the presses before it asked for.
TEST(Output, ALostLinkForgetsTheWishOfEarlierPresses) {
    Station s;
    s.Key();
    s.output.TurnWish();
    s.output.TurnWish();  // keyed, as the presses ask
    s.Answer();
    s.keyer.gone = true;
    EXPECT_EQ(s.Watch(), "target gone");
    s.keyer.gone = false;
    F follow = F::Key;
    EXPECT_EQ(s.Answer(follow), "");
    EXPECT_EQ(follow, F::Nothing);
    EXPECT_EQ(s.output.State(), S::Released);
    EXPECT_FALSE(s.output.Wanted());
    EXPECT_EQ(s.keyer.Count("Key"), 1);
}

// A keyer that answers at once: no state waits, and the failures raise at the call.
TEST(Output, AKeyerThatAnswersAtOnceNeverWaits) {
    TFakeKeyer keyer;
    TOutput output;
    output.Key(keyer, TKeyRequest{});
    EXPECT_EQ(output.State(), S::Keyed);
    keyer.gone = true;
    EXPECT_EQ(Raised([&] { output.Watch(); }), "target gone");
    EXPECT_EQ(output.State(), S::Released);
    keyer.gone = false;
    keyer.fail = {"Key"};
    keyer.mayTransmit = true;
    EXPECT_EQ(Raised([&] { output.Key(keyer, TKeyRequest{}); }), "keying failed");
    EXPECT_EQ(output.State(), S::Unconfirmed);
    keyer.fail = {"Release"};
    EXPECT_EQ(Raised([&] { output.Watch(); }), "");  // a retry is quiet
    EXPECT_EQ(Raised([&] { output.Release(); }), "release failed");
    keyer.fail.clear();
    output.ReleaseQuietly();
    EXPECT_EQ(output.State(), S::Released);
}

}  // namespace
}  // namespace brelvia::test
