// The program's side of the release guard over a double of its channel: a guard that dies while
// something is keyed is replaced at the window's next check (or the next keying) and told what
// is keyed then, and only that; the window hears once, not at every tick, that no guard can be
// started for what is keyed; and the window's check never waits for a keying being told.
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "core/messages.h"
#include "keyline/guardkind_gpio.h"
#include "keyline/guardkind_rigctld.h"
#include "keyline/guardkind_serial.h"
#include "tests/support/fake_guardchannel.h"
#include "tests/support/raised.h"

namespace brelvia {
namespace {

using test::Raised;
using test::TFakeGuardChannel;
using Strings = std::vector<std::string>;

const TGuardTarget kRig = RigctldGuardTarget("127.0.0.1", 4532);
const TGuardTarget kPin = GpioGuardTarget("hidraw0", 3);
const std::string kRigKeying = "KEYING rigctld 127.0.0.1 4532";
const std::string kPinKeying = "KEYING gpio /dev/hidraw0 3";

TEST(GuardLinkTest, AGuardThatDiesWhileKeyedIsReplacedAtTheCheckAndToldWhatIsKeyedNow) {
    struct Case {
        const char* what;
        std::function<void(TFakeGuardChannel&)> before;  // before the guard dies, or across it
        Strings told;                                    // what the new guard hears
    };
    const Case cases[] = {
        {"one target keyed", [](TFakeGuardChannel& l) { l.Keying(kRig); }, {kRigKeying}},
        {"two keyed, one released before the death",
         [](TFakeGuardChannel& l) {
             l.Keying(kRig);
             l.Keying(kPin);
             l.Released(kRig);
         },
         {kPinKeying}},
        {"two keyed, one released after the death",
         [](TFakeGuardChannel& l) {
             l.Keying(kRig);
             l.Keying(kPin);
             l.Kill();
             l.Released(kPin);
         },
         {kRigKeying}},
        {"keyed again after its release",
         [](TFakeGuardChannel& l) {
             l.Keying(kPin);
             l.Released(kPin);
             l.Keying(kPin);
         },
         {kPinKeying}},
        {"keyed twice",
         [](TFakeGuardChannel& l) {
             l.Keying(kRig);
             l.Keying(kRig);
         },
         {kRigKeying}},
        // The order of the keyings is the order of the releases after a death: a new guard
        // hears them in it, each port handed again, each tail told again.
        {"a sequence keyed in order, one of it released",
         [](TFakeGuardChannel& l) {
             l.Keying(WithTail(SerialGuardTarget("ttyUSB0", {true}, 11), 40));
             l.Keying(WithTail(kRig, 25));
             l.Keying(kPin);
             l.Keying(SerialGuardTarget("ttyUSB1", {true}, 12));
             l.Released(kPin);
         },
         {"KEYING serial ttyUSB0 rts tail 40 +handle 11", kRigKeying + " tail 25",
          "KEYING serial ttyUSB1 rts +handle 12"}},
        {"beside a target the guard would refuse",
         [](TFakeGuardChannel& l) {
             l.Keying(RigctldGuardTarget("rig+1", 4532));
             l.Keying(kPin);
             // Its report comes at the check before the death, and not again after it.
             EXPECT_NE(Raised([&] { l.Check(); }), "");
         },
         {kPinKeying}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFakeGuardChannel link;
        c.before(link);
        link.Kill();
        EXPECT_EQ(Raised([&] { link.Check(); }), "");
        ASSERT_EQ(link.guards.size(), 2u);
        EXPECT_EQ(link.guards.back(), c.told);
        EXPECT_TRUE(link.Alive());
        // The new guard runs: the next checks leave it be.
        link.Check();
        link.Check();
        EXPECT_EQ(link.Count("Start"), 2);
    }
}

TEST(GuardLinkTest, NoGuardIsStartedWhileOneRunsOrWhileNothingIsKeyed) {
    TFakeGuardChannel link;
    link.Keying(kRig);
    for (int tick = 0; tick < 3; ++tick) link.Check();
    EXPECT_EQ(link.calls, (Strings{"Start"}));
    link.Released(kRig);
    link.Kill();
    for (int tick = 0; tick < 3; ++tick) link.Check();
    EXPECT_EQ(link.calls, (Strings{"Start"}));
    // The next keying starts the guard it needs.
    link.Keying(kPin);
    EXPECT_EQ(link.calls, (Strings{"Start", "Drop", "Start"}));
    EXPECT_EQ(link.guards.back(), (Strings{kPinKeying}));
}

TEST(GuardLinkTest, AKeyingToADeadGuardStartsOneToldOfEveryTargetKeyed) {
    TFakeGuardChannel link;
    link.Keying(kRig);
    link.Kill();
    link.Keying(kPin);
    ASSERT_EQ(link.guards.size(), 2u);
    EXPECT_EQ(link.guards.back(), (Strings{kRigKeying, kPinKeying}));
}

TEST(GuardLinkTest, NoGuardThatCanStartIsReportedOnceNotAtEveryTick) {
    TFakeGuardChannel link;
    link.Keying(kRig);
    link.Keying(kPin);
    link.Kill();
    link.fail = {"Start"};
    Strings reports;
    for (int tick = 0; tick < 5; ++tick)
        if (const std::string r = Raised([&] { link.Check(); }); !r.empty()) reports.push_back(r);
    EXPECT_EQ(reports, (Strings{std::string(msg::kGuardUnavailable) +
                                "rigctld 127.0.0.1:4532, GPIO 3 of /dev/hidraw0"}));
    // Each tick tried: a guard that can start again takes over at once.
    EXPECT_EQ(link.Count("Start"), 1 + 5);
    link.fail.clear();
    EXPECT_EQ(Raised([&] { link.Check(); }), "");
    EXPECT_EQ(link.guards.back(), (Strings{kRigKeying, kPinKeying}));
    // Once a guard has run again, losing it for good is said again, once.
    link.Kill();
    link.fail = {"Start"};
    reports.clear();
    for (int tick = 0; tick < 5; ++tick)
        if (const std::string r = Raised([&] { link.Check(); }); !r.empty()) reports.push_back(r);
    EXPECT_EQ(reports.size(), 1u);
}

// A keying the guard would refuse goes unguarded, and the operator hears it at the window's next
// check, not only on stderr: once for each such target, however often it is keyed, also with
// nothing else keyed; a guard line is never written for it.
TEST(GuardLinkTest, ATargetTheGuardWouldRefuseIsReportedOnceAtTheCheck) {
    const TGuardTarget hid0 = GpioGuardTarget("hid0", 3);
    const TGuardTarget odd = RigctldGuardTarget("rig+1", 4532);
    TFakeGuardChannel link;
    const auto reports = [&](int ticks) {
        Strings said;
        for (int tick = 0; tick < ticks; ++tick)
            if (const std::string r = Raised([&] { link.Check(); }); !r.empty()) said.push_back(r);
        return said;
    };
    link.Keying(hid0);
    EXPECT_EQ(reports(3), (Strings{std::string(msg::kGuardRefused) + "GPIO 3 of hid0"}));
    link.Released(hid0);
    link.Keying(hid0);
    link.Keying(kRig);
    EXPECT_EQ(reports(3), Strings{});
    // Two new ones before a check: one report names both.
    link.Keying(odd);
    link.Keying(GpioGuardTarget("hidraw0", 0));
    link.Keying(odd);
    EXPECT_EQ(reports(3), (Strings{std::string(msg::kGuardRefused) +
                                   "rigctld rig+1:4532, GPIO 0 of /dev/hidraw0"}));
    EXPECT_EQ(link.guards, (std::vector<Strings>{{kRigKeying}}));
}

// A guard that dies as soon as it starts is not started again at every tick for ever: after
// three in a row it counts as none (one report) and is tried every 20th check, and one that
// stays up is watched as usual again.
TEST(GuardLinkTest, AGuardThatDiesAsSoonAsItStartsIsTriedNowAndThenAndReported) {
    TFakeGuardChannel link;
    link.Keying(kRig);
    Strings reports;
    const auto checks = [&](int n, bool dies) {
        for (int tick = 0; tick < n; ++tick) {
            if (dies) link.Kill();
            if (const std::string r = Raised([&] { link.Check(); }); !r.empty())
                reports.push_back(r);
        }
    };
    checks(60, true);
    EXPECT_EQ(reports, (Strings{std::string(msg::kGuardUnavailable) + "rigctld 127.0.0.1:4532"}));
    // Three restarts at once, then one every 20 checks: not one per tick.
    EXPECT_LE(link.Count("Start"), 1 + 3 + 60 / kGuardBackoffChecks + 1);
    EXPECT_GE(link.Count("Start"), 1 + 3 + 2);
    // The last one started stays up: it holds the keying, and a later death is restarted at once.
    checks(kGuardBackoffChecks, false);
    EXPECT_TRUE(link.Alive());
    EXPECT_EQ(link.guards.back(), (Strings{kRigKeying}));
    const int started = link.Count("Start");
    link.Kill();
    EXPECT_EQ(Raised([&] { link.Check(); }), "");
    EXPECT_EQ(link.Count("Start"), started + 1);
}

TEST(GuardLinkTest, TheCheckDoesNotWaitForAKeyingBeingToldOnAnotherThread) {
    TFakeGuardChannel link;
    link.Keying(kRig);
    link.Kill();
    std::promise<void> held, done;
    std::thread worker([&] {
        const auto lock = link.Hold();
        held.set_value();
        done.get_future().wait();
    });
    held.get_future().wait();
    link.Check();
    EXPECT_EQ(link.Count("Start"), 1);
    done.set_value();
    worker.join();
    // The next tick looks again.
    link.Check();
    EXPECT_EQ(link.Count("Start"), 2);
    EXPECT_EQ(link.guards.back(), (Strings{kRigKeying}));
}

}  // namespace
}  // namespace brelvia
