// The release guard's logic over doubles of its system services, with the time handed in: the
// lines it accepts and refuses, what it releases once the program has gone and how (rigctld's
// "T 0" over a new connection, the GPIO report that drops the pin), its retries and when it
// gives up, and that nothing it is told ever makes it key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyline/guard.h"
#include "keyline/guardkind_gpio.h"
#include "keyline/guardkind_rigctld.h"
#include "keyline/releaseguard.h"
#include "tests/support/fake_guardlog.h"
#include "tests/support/fake_hidapi.h"
#include "tests/support/fake_netapi.h"

namespace brelvia {
namespace {

using test::TFakeGuardLog;
using test::TFakeHidApi;
using test::TFakeNetApi;
using Strings = std::vector<std::string>;

// The kinds the guard process takes.
const TGuardKinds kKinds{&kRigctldGuardKind, &kGpioGuardKind};

// ---- the lines ----

TEST(GuardLineTest, EveryMessageReadsBackAsItWasWritten) {
    const TGuardMessage messages[] = {
        {TGuardVerb::Keying, RigctldGuardTarget("localhost", 4532)},
        {TGuardVerb::Released, RigctldGuardTarget("::1", 65535)},
        {TGuardVerb::Keying, RigctldGuardTarget("shack-pi.local", 1)},
        {TGuardVerb::Keying, GpioGuardTarget("hidraw0", 3)},
        {TGuardVerb::Released, GpioGuardTarget("hidraw12", 8)},
        {TGuardVerb::Keying, GpioGuardTarget("hidraw0", 3, true)},
        {TGuardVerb::Released, GpioGuardTarget("hidraw1", 1, true)},
        {TGuardVerb::Bye, {}},
    };
    for (const TGuardMessage& m : messages) {
        const std::string line = GuardLine(m);
        SCOPED_TRACE(line);
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.back(), '\n');
        TGuardMessage back;
        ASSERT_TRUE(ParseGuardLine(kKinds, line.substr(0, line.size() - 1), back));
        EXPECT_EQ(back.verb, m.verb);
        if (m.verb != TGuardVerb::Bye) {
            EXPECT_EQ(back.target, m.target);
        }
    }
    EXPECT_EQ(GuardLine({TGuardVerb::Keying, GpioGuardTarget("hidraw0", 3)}),
              "KEYING gpio /dev/hidraw0 3\n");
    EXPECT_EQ(GuardLine({TGuardVerb::Keying, GpioGuardTarget("hidraw0", 3, true)}),
              "KEYING gpio /dev/hidraw0 3 low\n");
    // An active-low pin is another target than the same pin active-high.
    EXPECT_FALSE(GpioGuardTarget("hidraw0", 3, true) == GpioGuardTarget("hidraw0", 3));
    EXPECT_EQ(GuardLine({TGuardVerb::Released, RigctldGuardTarget("127.0.0.1", 4532)}),
              "RELEASED rigctld 127.0.0.1 4532\n");
}

TEST(GuardLineTest, ATargetTheGuardWouldRefuseIsNeverWritten) {
    const TGuardTarget targets[] = {
        RigctldGuardTarget("", 4532),        RigctldGuardTarget("a b", 4532),
        RigctldGuardTarget("-h", 4532),      RigctldGuardTarget("host", 0),
        RigctldGuardTarget("host", 65536),   RigctldGuardTarget(std::string(254, 'a'), 1),
        GpioGuardTarget("../etc/passwd", 3), GpioGuardTarget("hidraw0", 0),
        GpioGuardTarget("hidraw0", 9),       GpioGuardTarget("sda", 3),
        GpioGuardTarget("hidraw12345", 3),
    };
    for (const TGuardTarget& t : targets) {
        SCOPED_TRACE(t.Label());
        EXPECT_EQ(GuardLine({TGuardVerb::Keying, t}), "");
    }
}

TEST(GuardLineTest, AnythingButAnExactMessageIsRefused) {
    const char* lines[] = {
        "",
        "T 1",
        "BYE ",
        "BYE now",
        "bye",
        "keying rigctld localhost 4532",
        "KEYING rigctld localhost 4532 ",
        "KEYING rigctld localhost 4532 extra",
        "KEYING  rigctld localhost 4532",
        "KEYING rigctld localhost",
        "KEYING rigctld -oProxyCommand 4532",
        "KEYING rigctld host;reboot 4532",
        "KEYING rigctld host/path 4532",
        "KEYING rigctld [::1] 4532",
        "KEYING rigctld localhost 0",
        "KEYING rigctld localhost 04532",
        "KEYING rigctld localhost 65536",
        "KEYING rigctld localhost +4532",
        "KEYING rigctld localhost 4532\r",
        "KEYING serial /dev/ttyBRV0 1",
        "KEYING gpio /dev/../etc/passwd 3",
        "KEYING gpio /tmp/hidraw0 3",
        "KEYING gpio hidraw0 3",
        "KEYING gpio /dev/hidraw 3",
        "KEYING gpio /dev/hidraw0x 3",
        "KEYING gpio /dev/sda 3",
        "KEYING gpio /dev/hidraw0 0",
        "KEYING gpio /dev/hidraw0 9",
        "KEYING gpio /dev/hidraw0 03",
        "KEYING gpio /dev/hidraw0 3 LOW",
        "KEYING gpio /dev/hidraw0 3 high",
        "KEYING gpio /dev/hidraw0 3 low ",
        "KEYING gpio /dev/hidraw0 3  low",
        "KEYING gpio /dev/hidraw0 3 low low",
        "KEYING gpio /dev/hidraw0 low 3",
        "KEYING gpio /dev/hidraw0 low",
        "UNKEY rigctld localhost 4532",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        TGuardMessage m;
        EXPECT_FALSE(ParseGuardLine(kKinds, line, m));
    }
    TGuardMessage m;
    EXPECT_FALSE(ParseGuardLine(kKinds, "KEYING rigctld " + std::string(254, 'a') + " 1", m));
    // A guard that lacks a kind takes its lines as no message, however well they read.
    const TGuardKinds rigctldOnly{&kRigctldGuardKind};
    for (const char* line : {"KEYING gpio /dev/hidraw0 3", "RELEASED gpio /dev/hidraw0 3"}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(ParseGuardLine(rigctldOnly, line, m));
    }
    EXPECT_TRUE(ParseGuardLine(rigctldOnly, "KEYING rigctld localhost 4532", m));
}

// ---- the guard ----

class GuardTest : public ::testing::Test {
public:
    TFakeNetApi net;
    TFakeHidApi hid;
    TFakeGuardLog log;
    TGuard guard{kKinds, {net, hid}, log};
    int64_t now = 1000;

    void Say(const std::string& text) { guard.Feed(text.data(), text.size(), now); }
    void Gone() { guard.ProgramGone("its end of the channel closed", now); }
    // Turns the time on by `ms`, a tick at every ms the guard asks to be woken at.
    void Pass(int64_t ms) {
        const int64_t end = now + ms;
        while (!guard.Done()) {
            const int wait = guard.WaitMs(now);
            if (wait < 0 || now + wait > end) break;
            now += wait;
            guard.Tick(now);
        }
        now = end;
    }
};

TEST_F(GuardTest, WhatTheProgramEndsWithIsReleasedAndNothingElse) {
    struct Case {
        const char* what;
        std::string said;
        bool goodbye;
        Strings netCalls;
        Strings hidCalls;
    };
    const Case cases[] = {
        {"nothing keyed", "", false, {}, {}},
        {"a goodbye, nothing keyed", "BYE\n", true, {}, {}},
        {"released before the end",
         "KEYING rigctld radio 4533\nRELEASED rigctld radio 4533\n"
         "KEYING gpio /dev/hidraw0 3\nRELEASED gpio /dev/hidraw0 3\n",
         false,
         {},
         {}},
        {"rigctld keyed",
         "KEYING rigctld radio 4533\n",
         false,
         {"Connect radio:4533 1000", "Send T 0", "Close"},
         {}},
        {"GPIO keyed",
         "KEYING gpio /dev/hidraw2 4\n",
         false,
         {},
         {"Open hidraw2", "GetIds", "Write 00 00 00 08 00", "Close"}},
        // An active-low pin is released by driving it high.
        {"active-low GPIO keyed",
         "KEYING gpio /dev/hidraw2 4 low\n",
         false,
         {},
         {"Open hidraw2", "GetIds", "Write 00 00 08 08 00", "Close"}},
        {"active-low GPIO released before the end",
         "KEYING gpio /dev/hidraw2 4 low\nRELEASED gpio /dev/hidraw2 4 low\n",
         false,
         {},
         {}},
        {"keyed at a goodbye",
         "KEYING rigctld radio 4533\nBYE\n",
         true,
         {"Connect radio:4533 1000", "Send T 0", "Close"},
         {}},
        {"one released of two",
         "KEYING rigctld a 1\nKEYING rigctld b 2\nRELEASED rigctld a 1\n",
         false,
         {"Connect b:2 1000", "Send T 0", "Close"},
         {}},
        {"told twice, released once",
         "KEYING gpio /dev/hidraw0 3\nKEYING gpio /dev/hidraw0 3\n",
         false,
         {},
         {"Open hidraw0", "GetIds", "Write 00 00 00 04 00", "Close"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFakeNetApi n;
        TFakeHidApi h;
        TFakeGuardLog l;
        TGuard g(kKinds, {n, h}, l);
        g.Feed(c.said.data(), c.said.size(), 0);
        // A goodbye ends at once; otherwise nothing is released while the program runs.
        if (!c.goodbye) {
            EXPECT_FALSE(g.Done());
            EXPECT_EQ(n.calls, Strings{});
            EXPECT_EQ(h.calls, Strings{});
            g.ProgramGone("its end of the channel closed", 5);
        }
        EXPECT_TRUE(g.Done());
        EXPECT_FALSE(g.GaveUp());
        EXPECT_EQ(n.calls, c.netCalls);
        EXPECT_EQ(h.calls, c.hidCalls);
        EXPECT_EQ(l.Count("Error"), 0);
        // Quiet unless it had something to release.
        EXPECT_EQ(l.calls.empty(), c.netCalls.empty() && c.hidCalls.empty());
    }
}

TEST_F(GuardTest, LinesMayComeInPiecesAndOnlyWholeOnesCount) {
    const std::string text = "KEYING rigctld radio 4533\nKEYING gpio /dev/hidraw0 3\nRELEA";
    for (char c : text) guard.Feed(&c, 1, now);
    EXPECT_EQ(guard.Held(), (std::vector<TGuardTarget>{RigctldGuardTarget("radio", 4533),
                                                       GpioGuardTarget("hidraw0", 3)}));
    Say("SED rigctld radio 4533\n");
    EXPECT_EQ(guard.Held(), std::vector<TGuardTarget>{GpioGuardTarget("hidraw0", 3)});
}

TEST_F(GuardTest, AnOverlongOrUnreadableLineIsReportedAndChangesNothing) {
    Say("KEYING rigctld radio 4533\n");
    Say(std::string(100000, 'x') + "\n");
    Say("RELEASED rigctld radio 4533 now\n");
    Say(std::string("RELEASED rigctld radio 4533\0\n", 29));
    EXPECT_EQ(guard.Held(), std::vector<TGuardTarget>{RigctldGuardTarget("radio", 4533)});
    EXPECT_EQ(log.calls, (Strings{"Error ignored an overlong line from the program",
                                  "Error ignored a line that is no message: \"RELEASED rigctld "
                                  "radio 4533 now\"",
                                  "Error ignored a line that is no message: \"RELEASED rigctld "
                                  "radio 4533?\""}));
    // The next line is read as usual.
    Say("RELEASED rigctld radio 4533\n");
    EXPECT_TRUE(guard.Held().empty());
}

TEST_F(GuardTest, NothingItIsToldEverMakesItKey) {
    const char* lines[] = {
        "T 1",
        "KEYING rigctld radio 4533",
        "KEYING gpio /dev/hidraw0 3",
        "KEYING gpio /dev/hidraw1 8",
        "KEYING rigctld radio 4533\nT 1",
        "KEYING gpio /dev/hidraw0 3 04",
        "\\x54 1",
        "KEYING rigctld radio 4533; T 1",
        "RELEASED gpio /dev/hidraw0 3",
        "KEYING rigctld ::1 4532",
    };
    for (const char* line : lines) Say(std::string(line) + "\n");
    Gone();
    EXPECT_TRUE(guard.Done());
    for (const std::string& sent : net.Sent()) EXPECT_EQ(sent, "T 0");
    EXPECT_EQ(net.Count("Send"), 2);
    // Byte 2 holds the levels: always 0.
    EXPECT_EQ(hid.Writes(), (Strings{"00 00 00 80 00"}));
}

TEST_F(GuardTest, AfterAGoodbyeOrTheEndNothingTheProgramSaysCounts) {
    Say("BYE\nKEYING rigctld radio 4533\n");
    EXPECT_TRUE(guard.Done());
    EXPECT_TRUE(guard.Held().empty());
    EXPECT_EQ(net.calls, Strings{});
}

TEST_F(GuardTest, MoreTargetsThanTheProgramCanKeyAreRefused) {
    for (size_t i = 1; i <= kGuardMaxTargets + 1; ++i)
        Say("KEYING rigctld radio " + std::to_string(i) + "\n");
    EXPECT_EQ(guard.Held().size(), kGuardMaxTargets);
    EXPECT_EQ(log.calls, Strings{"Error too many keyed targets: rigctld radio:9 is not guarded"});
}

TEST_F(GuardTest, AGpioInterfaceThatHasGoneHasNothingToRelease) {
    struct Case {
        const char* what;
        THidError openError, idsError, writeError;
        uint16_t vendor;
        Strings calls;
    };
    const Case cases[] = {
        {"unplugged before the open",
         THidError::NotFound,
         THidError::None,
         THidError::None,
         0x0d8c,
         {"Open hidraw0"}},
        {"unplugged after the open",
         THidError::None,
         THidError::Gone,
         THidError::None,
         0x0d8c,
         {"Open hidraw0", "GetIds", "Close"}},
        {"unplugged during the write",
         THidError::None,
         THidError::None,
         THidError::Gone,
         0x0d8c,
         {"Open hidraw0", "GetIds", "Write 00 00 00 04 00", "Close"}},
        // Another device now has the node's name: it gets no report.
        {"the node is another device's",
         THidError::None,
         THidError::None,
         THidError::None,
         0x046d,
         {"Open hidraw0", "GetIds", "Close"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFakeHidApi h;
        TFakeNetApi n;
        TFakeGuardLog l;
        h.openError = c.openError;
        h.idsError = c.idsError;
        h.writeError = c.writeError;
        h.vendor = c.vendor;
        TGuard g(kKinds, {n, h}, l);
        const std::string said = "KEYING gpio /dev/hidraw0 3\n";
        g.Feed(said.data(), said.size(), 0);
        g.ProgramGone("its end of the channel closed", 0);
        EXPECT_TRUE(g.Done());
        EXPECT_FALSE(g.GaveUp());
        EXPECT_EQ(h.calls, c.calls);
        EXPECT_EQ(h.openHandles, 0);
        EXPECT_EQ(l.Count("Error"), 0);
    }
}

TEST_F(GuardTest, AFailedReleaseIsTriedAgainEveryHalfSecondAndReportedOnce) {
    struct Case {
        const char* what;
        int refusedConnects;
        std::deque<std::string> answers;
        const char* failure;
    };
    const Case cases[] = {
        {"rigctld not listening", 3, {}, "no connection"},
        {"the rig refuses", 0, {"RPRT -1", "RPRT -1", "RPRT -1"}, "refused, RPRT -1"},
        {"no answer", 0, {"", "", ""}, "no answer"},
        {"not rigctld", 0, {"HTTP/1.0 400", "?", "?"}, "an answer that is no report"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFakeNetApi n;
        TFakeHidApi h;
        TFakeGuardLog l;
        n.refuseConnects = c.refusedConnects;
        n.answers = c.answers;
        TGuard g(kKinds, {n, h}, l);
        const std::string said = "KEYING rigctld radio 4533\n";
        g.Feed(said.data(), said.size(), 0);
        g.ProgramGone("its end of the channel closed", 0);
        for (int attempt = 2; attempt <= 3; ++attempt) {
            EXPECT_FALSE(g.Done());
            EXPECT_EQ(g.WaitMs((attempt - 2) * kGuardRetryMs + 1), kGuardRetryMs - 1);
            g.Tick((attempt - 1) * kGuardRetryMs - 1);  // not yet
            EXPECT_EQ(n.Count("Connect"), attempt - 1);
            g.Tick((attempt - 1) * kGuardRetryMs);
            EXPECT_EQ(n.Count("Connect"), attempt);
        }
        g.Tick(3 * kGuardRetryMs);
        EXPECT_TRUE(g.Done());
        EXPECT_FALSE(g.GaveUp());
        EXPECT_EQ(n.openSockets, 0);
        ASSERT_EQ(l.Count("Error"), 1);
        EXPECT_NE(l.calls[1].find(std::string("cannot release rigctld radio:4533: ") + c.failure),
                  std::string::npos)
            << l.calls[1];
        EXPECT_EQ(l.calls.back(), "Notice released rigctld radio:4533");
    }
}

TEST_F(GuardTest, ATargetThatCannotBeReleasedIsGivenUpAfterAWhileAndTheGuardEnds) {
    net.refuseConnects = 1000;
    hid.writeError = THidError::Other;
    Say("KEYING rigctld radio 4533\nKEYING gpio /dev/hidraw0 3\n");
    EXPECT_EQ(guard.WaitMs(now), -1) << "nothing is due while the program runs";
    Gone();
    Pass(kGuardGiveUpMs - 1);
    EXPECT_FALSE(guard.Done());
    Pass(1);
    EXPECT_TRUE(guard.Done());
    EXPECT_TRUE(guard.GaveUp());
    const int attempts = kGuardGiveUpMs / kGuardRetryMs + 1;
    EXPECT_EQ(net.Count("Connect"), attempts);
    EXPECT_EQ(hid.Count("Write"), attempts);
    EXPECT_EQ(hid.openHandles, 0);
    EXPECT_EQ(log.Count("Error"), 4);
    EXPECT_EQ(log.calls.back(),
              "Error gave up releasing GPIO 3 of /dev/hidraw0 (the report could not be "
              "written): it may still be keyed");
}

}  // namespace
}  // namespace brelvia
