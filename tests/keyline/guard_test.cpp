// The release guard's logic over doubles of its system services, with the time handed in: the
// lines it accepts and refuses, what it releases once the program has gone and how (rigctld's
// "T 0" over a new connection, the GPIO report that drops the pin), its retries and when it
// gives up, and that nothing it is told ever makes it key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "keyline/guard.h"
#include "keyline/guardkind_gpio.h"
#include "keyline/guardkind_rigctld.h"
#include "keyline/guardkind_serial.h"
#include "keyline/hidpath.h"
#include "keyline/releaseguard.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_commapi.h"
#include "tests/support/fake_guardlog.h"
#include "tests/support/fake_hidapi.h"
#include "tests/support/fake_netapi.h"

namespace brelvia {
namespace {

using test::TFakeClock;
using test::TFakeCommApi;
using test::TFakeGuardLog;
using test::TFakeHidApi;
using test::TFakeNetApi;
using Strings = std::vector<std::string>;

// The kinds the guard process takes.
const TGuardKinds kKinds{&kRigctldGuardKind, &kGpioGuardKind, &kSerialGuardKind};

// The default handle of -1 stands for no port, which is what a target read from a line has.
TGuardTarget Serial(const std::string& name, TSerialGuardLines lines, intptr_t handle = -1) {
    return SerialGuardTarget(name, lines, handle);
}
// The four flags are, in order, RTS used, RTS active low, DTR used and DTR active low, so this one
// is written "rts" and {true, true, false, false} is written "-rts".
const TSerialGuardLines kRts{true, false, false, false};
// A USB sound interface's HID device path, as Windows lists it.
const std::string kHidPath =
    "\\\\?\\hid#vid_0d8c&pid_000c&mi_03#7&2a1b3c4d&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
const TSerialGuardLines kRtsAndLowDtr{true, false, true, true};

// ---- the lines ----

TEST(GuardLineTest, EveryMessageReadsBackAsItWasWritten) {
    // The messages cover both address forms of a GPIO interface, pins of either polarity, tails up
    // to the limit and each verb, because the program's writer and the guard's reader must agree
    // on all of them.
    const TGuardMessage messages[] = {
        {TGuardVerb::Keying, RigctldGuardTarget("localhost", 4532)},
        {TGuardVerb::Released, RigctldGuardTarget("::1", 65535)},
        {TGuardVerb::Keying, RigctldGuardTarget("shack-pi.local", 1)},
        {TGuardVerb::Keying, GpioGuardTarget("hidraw0", 3)},
        {TGuardVerb::Released, GpioGuardTarget("hidraw12", 8)},
        {TGuardVerb::Keying, WithTail(RigctldGuardTarget("localhost", 4532), 40)},
        {TGuardVerb::Keying, WithTail(GpioGuardTarget("hidraw0", 3), kGuardMaxTailMs)},
        {TGuardVerb::Keying, WithTail(Serial("ttyUSB1", kRtsAndLowDtr), 25)},
        {TGuardVerb::Keying, Serial("COM3", {false, false, true, false})},
        {TGuardVerb::Released, Serial("ttyUSB1", kRtsAndLowDtr)},
        {TGuardVerb::Keying, GpioGuardTarget("hidraw0", 3, true)},
        {TGuardVerb::Keying, WithTail(GpioGuardTarget(kHidPath, 8, true), kGuardMaxTailMs)},
        {TGuardVerb::Released, GpioGuardTarget(kHidPath, 1)},
        {TGuardVerb::Released, GpioGuardTarget("hidraw1", 1, true)},
        {TGuardVerb::Bye, {}},
    };
    for (const TGuardMessage& m : messages) {
        const std::string line = GuardLine(m);
        SCOPED_TRACE(line);
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.back(), '\n');
        TGuardMessage back;
        // ParseGuardLine takes a line without its newline, so the terminator GuardLine adds is cut
        // off first. Left on, it would be one more character than an exact message has.
        ASSERT_TRUE(ParseGuardLine(kKinds, line.substr(0, line.size() - 1), back));
        EXPECT_EQ(back.verb, m.verb);
        if (m.verb != TGuardVerb::Bye) {
            EXPECT_EQ(back.target, m.target);
            // Equality of targets leaves the tail out, so a tail lost on the way would go
            // unnoticed without this comparison of its own.
            EXPECT_EQ(back.target.tailMs, m.target.tailMs);
        }
    }
    // The target holds handle 9, yet the line shows no trace of it: a handle travels beside the
    // line or in a line of its own, depending on how the guard is given ports.
    EXPECT_EQ(GuardLine({TGuardVerb::Keying, WithTail(Serial("ttyUSB1", kRtsAndLowDtr, 9), 25)}),
              "KEYING serial ttyUSB1 rts -dtr tail 25\n");
    // A release names the target without its tail, and never the port's handle.
    EXPECT_EQ(GuardLine({TGuardVerb::Released, WithTail(Serial("ttyUSB1", kRts, 9), 25)}),
              "RELEASED serial ttyUSB1 rts\n");
    // The target holds the bare name "hidraw0" and the line carries it with /dev/ in front. A HID
    // device path is written as it stands, and the reader refuses one with /dev/ before it.
    EXPECT_EQ(GuardLine({TGuardVerb::Keying, GpioGuardTarget("hidraw0", 3)}),
              "KEYING gpio /dev/hidraw0 3\n");
    EXPECT_EQ(GuardLine({TGuardVerb::Keying, GpioGuardTarget("hidraw0", 3, true)}),
              "KEYING gpio /dev/hidraw0 3 low\n");
    // An active-low pin is another target than the same pin active-high.
    EXPECT_FALSE(GpioGuardTarget("hidraw0", 3, true) == GpioGuardTarget("hidraw0", 3));
    // A pin's polarity stays in its release line, but a tail is dropped from it, since a tail is
    // only of use for ordering releases of what is still keyed.
    EXPECT_EQ(GuardLine({TGuardVerb::Released, RigctldGuardTarget("127.0.0.1", 4532)}),
              "RELEASED rigctld 127.0.0.1 4532\n");
}

// GuardLine checks a target by the same limits as the reader and returns an empty string when it
// fails. The rows sit just past those limits: port 65536, a host of 254 characters, a serial name
// of 65, pins 0 and 9, and a tail one above kGuardMaxTailMs.
TEST(GuardLineTest, ATargetTheGuardWouldRefuseIsNeverWritten) {
    const TGuardTarget targets[] = {
        RigctldGuardTarget("", 4532),
        RigctldGuardTarget("a b", 4532),
        RigctldGuardTarget("-h", 4532),
        RigctldGuardTarget("host", 0),
        RigctldGuardTarget("host", 65536),
        RigctldGuardTarget(std::string(254, 'a'), 1),
        GpioGuardTarget("../etc/passwd", 3),
        GpioGuardTarget("hidraw0", 0),
        GpioGuardTarget("hidraw0", 9),
        GpioGuardTarget("sda", 3),
        GpioGuardTarget("hidraw12345", 3),
        WithTail(RigctldGuardTarget("host", 1), kGuardMaxTailMs + 1),
        WithTail(GpioGuardTarget("hidraw0", 3), -1),
        // A Windows interface is named by its device path, nothing else.
        GpioGuardTarget("hid0", 3),
        GpioGuardTarget(
            "\\\\?\\hid#vid_0d8c&pid_000c#7&2a1b&0#{00000000-0000-0000-0000-000000000000}", 3),
        GpioGuardTarget(kHidPath, 9),
        Serial("ttyUSB0", {}),
        Serial("/dev/ttyUSB0", kRts),
        Serial("../ttyUSB0", kRts),
        Serial("tty USB0", kRts),
        Serial("-x", kRts),
        Serial("", kRts),
        Serial(std::string(65, 'a'), kRts),
    };
    for (const TGuardTarget& t : targets) {
        SCOPED_TRACE(t.Label());
        EXPECT_EQ(GuardLine({TGuardVerb::Keying, t}), "");
    }
}

// The guard opens what a line names: on Windows nothing but a HID interface's device path, in
// full and within its length, however close another name comes to one.
TEST(GuardLineTest, AWindowsInterfaceIsTakenOnlyByItsWellFormedHidDevicePath) {
    const std::string guid = "#{4d1e55b2-f16f-11cf-88cb-001111000030}";
    // A path that is taken has this prefix, an id part, one '#', a second id part and then the HID
    // interface class GUID. Letter case does not matter, as the upper-case row shows.
    const std::string hid = "\\\\?\\hid#";
    // Ids that fill a path to exactly the longest one taken.
    const std::string longest =
        hid + std::string(kHidPathMax - hid.size() - guid.size() - 2, 'a') + "#0" + guid;
    // In the longest path the filler is kHidPathMax less the prefix, the GUID and the two
    // characters of "#0", so the whole is exactly kHidPathMax. One more 'a' after the prefix makes
    // it one too long, and that row must be refused.
    const struct {
        std::string path;
        bool taken;
    } cases[] = {
        {kHidPath, true},
        {"\\\\?\\HID#VID_0D8C&PID_000C&MI_03#7&2A1B3C4D&0&0000#{4D1E55B2-F16F-11CF-88CB-"
         "001111000030}",
         true},
        {hid + "{00001124-0000-1000-8000-00805f9b34fb}_vid&0002046d_pid&b33e#8&2a1b&0&0000" + guid,
         true},
        {longest, true},
        {hid + "a" + longest.substr(hid.size()), false},
        {hid + "vid_0d8c&pid_000c#7&2a1b#{86e0d1e0-8089-11d0-9ce4-08003e301f73}", false},
        {"\\\\.\\hid#vid_0d8c&pid_000c#7&2a1b" + guid, false},
        {"\\\\?\\C:\\hid#vid_0d8c#7&2a1b" + guid, false},
        {"\\\\?\\usb#vid_0d8c&pid_000c#7&2a1b" + guid, false},
        {hid + "vid_0d8c\\..\\..\\C:#7&2a1b" + guid, false},
        {hid + "vid_0d8c/../x#7&2a1b" + guid, false},
        {hid + "vid:0d8c#7&2a1b" + guid, false},
        {hid + "vid_0d8c.#7&2a1b" + guid, false},
        {hid + "vid_0d8c&pid_000c" + guid, false},
        {hid + "#7&2a1b" + guid, false},
        {hid + "vid_0d8c#" + guid, false},
        {hid + "vid_0d8c#7#2a1b" + guid, false},
        {kHidPath + "\\x", false},
        {kHidPath + "#", false},
        {hid + guid, false},
        {"hid#vid_0d8c#7&2a1b" + guid, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        TGuardMessage m;
        // The reader and the writer are held to the same verdict for every path. If only the
        // writer took one, the program would believe a pin guarded that the guard had refused.
        EXPECT_EQ(ParseGuardLine(kKinds, "KEYING gpio " + c.path + " 3", m), c.taken);
        EXPECT_EQ(GuardLine({TGuardVerb::Keying, GpioGuardTarget(c.path, 3)}).empty(), !c.taken);
    }
}

TEST(GuardLineTest, AnythingButAnExactMessageIsRefused) {
    // A message has one spelling: single spaces, no leading zero or plus sign in a number,
    // lower-case options in a fixed order and nothing after the end. That is why "04532", "dtr
    // rts" and a trailing space fail although their meaning would be plain.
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
        "KEYING gpio /dev/\\\\?\\hid#v#7#{4d1e55b2-f16f-11cf-88cb-001111000030} 3",
        "KEYING gpio hid0 3",
        "KEYING gpio /dev/hid0 3",
        "UNKEY rigctld localhost 4532",
        // Tails: only a keying's, last, once, and as Write writes numbers.
        "KEYING rigctld 127.0.0.1 4532 tail 0",
        "KEYING rigctld 127.0.0.1 4532 tail 5001",
        "KEYING rigctld 127.0.0.1 4532 tail 040",
        "KEYING rigctld 127.0.0.1 4532 tail -1",
        "KEYING rigctld 127.0.0.1 4532 tail +40",
        "KEYING rigctld 127.0.0.1 4532 tail 4o",
        "KEYING rigctld 127.0.0.1 4532 tail",
        "KEYING rigctld 127.0.0.1 4532 tail 40 tail 40",
        "KEYING rigctld 127.0.0.1 4532 tail  40",
        "KEYING rigctld 127.0.0.1 4532 tail 40 ",
        "KEYING rigctld 127.0.0.1 4532 TAIL 40",
        "KEYING rigctld 127.0.0.1 4532 40",
        "KEYING rigctld 127.0.0.1 tail 40",
        "KEYING gpio /dev/hidraw0 tail 40",
        "RELEASED rigctld 127.0.0.1 4532 tail 40",
        "KEYING serial ttyUSB1",
        "KEYING serial ttyUSB1 tail 40",
        "KEYING serial ttyUSB1 dtr rts",
        "KEYING serial ttyUSB1 rts rts",
        "KEYING serial ttyUSB1 rts -dtr dtr",
        "KEYING serial ttyUSB1 --rts",
        "KEYING serial ttyUSB1 RTS",
        "KEYING serial ttyUSB1 cts",
        "KEYING serial ttyUSB1 rts 1",
        "KEYING serial /dev/ttyUSB1 rts",
        "KEYING serial -x rts",
        "KEYING serial tty;USB1 rts",
        "KEYING serial rts",
        "RELEASED serial ttyUSB1 rts tail 25",
        "HANDLE 11",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        TGuardMessage m;
        EXPECT_FALSE(ParseGuardLine(kKinds, line, m));
    }
    // A host name of 254 characters is one too many for the reader, as it is for the writer.
    TGuardMessage m;
    EXPECT_FALSE(ParseGuardLine(kKinds, "KEYING rigctld " + std::string(254, 'a') + " 1", m));
    // A guard that lacks a kind takes its lines as no message, however well they read.
    const TGuardKinds rigctldOnly{&kRigctldGuardKind};
    // The list of kinds passed in decides which lines are messages. With rigctld alone, both GPIO
    // lines fail even though the same parser takes them with kKinds.
    for (const char* line : {"KEYING gpio /dev/hidraw0 3", "RELEASED gpio /dev/hidraw0 3"}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(ParseGuardLine(rigctldOnly, line, m));
    }
    EXPECT_TRUE(ParseGuardLine(rigctldOnly, "KEYING rigctld localhost 4532", m));
}

// The tail every kind's keying may end with, and a serial port's lines (the lines refused are in
// the table above).
TEST(GuardLineTest, TailsAndSerialLinesReadBackAsWritten) {
    struct Accepted {
        const char* line;
        TGuardTarget target;
    };
    // The word "tail" is an option only after the complete address. In "KEYING rigctld tail 4532
    // tail 1" the first one is the host and the second starts the option, so a search for the
    // first "tail" in the line would cut it wrongly.
    const Accepted accepted[] = {
        {"KEYING rigctld 127.0.0.1 4532 tail 40",
         WithTail(RigctldGuardTarget("127.0.0.1", 4532), 40)},
        {"KEYING rigctld tail 4532", RigctldGuardTarget("tail", 4532)},  // a host called so
        {"KEYING rigctld tail 4532 tail 1", WithTail(RigctldGuardTarget("tail", 4532), 1)},
        {"KEYING gpio /dev/hidraw0 3 tail 5000", WithTail(GpioGuardTarget("hidraw0", 3), 5000)},
        {"KEYING serial ttyUSB1 rts -dtr tail 25", WithTail(Serial("ttyUSB1", kRtsAndLowDtr), 25)},
        {"KEYING serial ttyUSB0 rts", Serial("ttyUSB0", kRts)},
        {"KEYING serial COM3 -rts", Serial("COM3", {true, true, false, false})},
        {"KEYING serial ttyACM0 -dtr", Serial("ttyACM0", {false, false, true, true})},
        {"KEYING serial ttyUSB0 -rts -dtr", Serial("ttyUSB0", {true, true, true, true})},
        {"RELEASED serial ttyUSB1 rts -dtr", Serial("ttyUSB1", kRtsAndLowDtr)},
    };
    for (const Accepted& a : accepted) {
        SCOPED_TRACE(a.line);
        TGuardMessage m;
        ASSERT_TRUE(ParseGuardLine(kKinds, a.line, m));
        EXPECT_EQ(m.target, a.target);
        EXPECT_EQ(m.target.tailMs, a.target.tailMs);
        EXPECT_EQ(m.target.rtsLow, a.target.rtsLow);
        EXPECT_EQ(m.target.dtrLow, a.target.dtrLow);
        EXPECT_EQ(m.target.handle, -1) << "a handle is never read from a line";
        // Writing the parsed message again must give the same bytes, so nothing in an accepted
        // line may be silently normalised or dropped.
        EXPECT_EQ(GuardLine(m), std::string(a.line) + "\n");
    }
}

// A release names neither tail nor handle, so it could not find its keying if either counted in
// the comparison. The polarity of a line does count, as do the name and which lines are used.
TEST(GuardLineTest, ATargetIsItsKindAndAddressWhateverItsTailOrHandle) {
    EXPECT_EQ(WithTail(RigctldGuardTarget("h", 1), 40), RigctldGuardTarget("h", 1));
    EXPECT_EQ(WithTail(Serial("ttyUSB0", kRts, 11), 40), Serial("ttyUSB0", kRts, 12));
    EXPECT_FALSE(Serial("ttyUSB0", kRts) == Serial("ttyUSB1", kRts));
    EXPECT_FALSE(Serial("ttyUSB0", kRts) == Serial("ttyUSB0", kRtsAndLowDtr));
    EXPECT_FALSE(Serial("ttyUSB0", kRts) == Serial("ttyUSB0", {true, true, false, false}));
}

// ---- the guard ----

// The guard's system services, its reports and its clock, as doubles.
struct TGuardWorld {
    // The guard calls into these doubles, so a world must outlive its guard. Tests that run a
    // table make a fresh world for each case, so that no call, failure or time carries over from
    // one to the next.
    TFakeNetApi net;
    TFakeHidApi hid;
    TFakeCommApi comm;
    TFakeGuardLog log;
    TFakeClock clock;
    TGuardServices Services() { return {net, hid, comm}; }
};

// Turns the time on by `ms`, a tick at every ms the guard asks to be woken at.
void PassOn(TGuard& guard, TFakeClock& clock, int64_t ms) {
    // The end is fixed before the first tick. The loop then jumps from one wake-up to the next
    // instead of stepping through each millisecond, so a guard that asks to be woken too late
    // shows up as a release that comes late.
    const int64_t end = clock.now + ms;
    while (!guard.Done()) {
        const int wait = guard.WaitMs();
        // A negative wait means that nothing is due. A wake-up exactly at the end still counts:
        // with 25 ms to pass, a release due after 25 happens and one due after 26 does not.
        if (wait < 0 || clock.now + wait > end) break;
        clock.now += wait;
        guard.Tick();
    }
    // The rest of the span passes without a tick, also when the guard was done early, so calls
    // made one after another add up to the time the test means.
    clock.now = end;
}

class GuardTest : public ::testing::Test, public TGuardWorld {
public:
    // The clock starts away from zero, so that code which took a time since the death for a time
    // on the clock would be noticed.
    GuardTest() { clock.now = 1000; }
    // The services, log and clock come from the base class TGuardWorld, which is constructed
    // before this member and destroyed after it. Moving them into this class below the guard would
    // break that order.
    TGuard guard{kKinds, Services(), log, clock};

    // `handed` is the port that arrives beside these bytes, with -1 for none.
    void Say(const std::string& text, intptr_t handed = -1) {
        guard.Feed(text.data(), text.size(), handed);
    }
    // Every double's calls in one log, from now on.
    void OneLog() {
        // With all three doubles writing to one list, a test can compare the order of calls across
        // services, which the separate lists cannot show.
        net.ShareLog(trace);
        hid.ShareLog(trace);
        comm.ShareLog(trace);
    }
    Strings trace;
    void Gone() { guard.ProgramGone("its end of the channel closed"); }
    void Pass(int64_t ms) { PassOn(guard, clock, ms); }
};

TEST_F(GuardTest, WhatTheProgramEndsWithIsReleasedAndNothingElse) {
    struct Case {
        const char* what;
        std::string said;
        bool goodbye;
        Strings netCalls;
        // In a GPIO report the third byte holds the levels and the fourth the mask of pins it
        // touches. GPIO 4 is 1 << 3 = 08, so an active-high release writes levels 00 and mask 08,
        // and an active-low one writes 08 in both.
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
        // On Windows, opened again by its device path.
        {"GPIO keyed by its interface's path",
         "KEYING gpio " + kHidPath + " 4 low\n",
         false,
         {},
         {"Open " + kHidPath, "GetIds", "Write 00 00 08 08 00", "Close"}},
        {"told twice, released once",
         "KEYING gpio /dev/hidraw0 3\nKEYING gpio /dev/hidraw0 3\n",
         false,
         {},
         {"Open hidraw0", "GetIds", "Write 00 00 00 04 00", "Close"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TGuardWorld w;
        TFakeNetApi& n = w.net;
        TFakeHidApi& h = w.hid;
        TFakeGuardLog& l = w.log;
        TGuard g(kKinds, w.Services(), l, w.clock);
        g.Feed(c.said.data(), c.said.size());
        // A goodbye ends at once; otherwise nothing is released while the program runs.
        if (!c.goodbye) {
            // The keying has been told but the program still runs, so a connection or an opened
            // device at this point would mean that the guard interferes with a live transmission.
            EXPECT_FALSE(g.Done());
            EXPECT_EQ(n.calls, Strings{});
            EXPECT_EQ(h.calls, Strings{});
            w.clock.now = 5;
            g.ProgramGone("its end of the channel closed");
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
    // One byte at a time is the hardest split a stream can give. The unfinished "RELEA" has no
    // effect until Say brings the rest of its line, and then it removes the rigctld target and
    // leaves the GPIO one.
    for (char c : text) guard.Feed(&c, 1);
    EXPECT_EQ(guard.Held(), (std::vector<TGuardTarget>{RigctldGuardTarget("radio", 4533),
                                                       GpioGuardTarget("hidraw0", 3)}));
    Say("SED rigctld radio 4533\n");
    EXPECT_EQ(guard.Held(), std::vector<TGuardTarget>{GpioGuardTarget("hidraw0", 3)});
}

TEST_F(GuardTest, AnOverlongOrUnreadableLineIsReportedAndChangesNothing) {
    Say("KEYING rigctld radio 4533\n");
    // The whole run of 100000 characters up to its newline counts as one line and gives one
    // report, after which the guard reads from the next line on.
    Say(std::string(100000, 'x') + "\n");
    Say("RELEASED rigctld radio 4533 now\n");
    // The length is given because the text holds a NUL: 27 characters, the NUL and the newline
    // make 29. The guard must not stop at the NUL and see a valid release, and it writes it as '?'
    // in its report.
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

// The lines mix refused ones with valid keyings, and then the program goes. Valid ones include a
// release of hidraw0 pin 3, so the targets left are radio 4533, ::1 4532 and hidraw1 pin 8.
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
    // There are two sends because radio 4533 counts once, however often its keying was told, and
    // ::1 4532 is the other rigctld target.
    EXPECT_EQ(net.Count("Send"), 2);
    // Byte 2 holds the levels: always 0.
    EXPECT_EQ(hid.Writes(), (Strings{"00 00 00 80 00"}));
}

TEST_F(GuardTest, AfterAGoodbyeOrTheEndNothingTheProgramSaysCounts) {
    // Both lines come in one chunk, so the guard must stop reading at the goodbye itself and not
    // at the end of the bytes it was fed.
    Say("BYE\nKEYING rigctld radio 4533\n");
    EXPECT_TRUE(guard.Done());
    EXPECT_TRUE(guard.Held().empty());
    EXPECT_EQ(net.calls, Strings{});
}

TEST_F(GuardTest, MoreTargetsThanTheProgramCanKeyAreRefused) {
    // Ports start at 1 because port 0 would be refused as unreadable and not count towards the
    // limit. The target refused is the last one, radio:9, which matches a kGuardMaxTargets of 8;
    // those already held stay guarded.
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
    // Each row stops the release one step later, and its calls show how far it got. A device that
    // was opened is closed in every case, also when its ids or its report fail.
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
        TGuardWorld w;
        TFakeHidApi& h = w.hid;
        TFakeGuardLog& l = w.log;
        h.openError = c.openError;
        h.idsError = c.idsError;
        h.writeError = c.writeError;
        h.vendor = c.vendor;
        TGuard g(kKinds, w.Services(), l, w.clock);
        const std::string said = "KEYING gpio /dev/hidraw0 3\n";
        g.Feed(said.data(), said.size());
        g.ProgramGone("its end of the channel closed");
        EXPECT_TRUE(g.Done());
        // A device that has gone, or whose name now belongs to another, takes its keying with it.
        // The release therefore ends as settled, with no retry, no error and no giving up.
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
    // A refused connection and a bad answer are different paths to the same retry. Each row fails
    // three times; after that the double accepts, so the fourth attempt releases the rig.
    const Case cases[] = {
        {"rigctld not listening", 3, {}, "no connection"},
        {"the rig refuses", 0, {"RPRT -1", "RPRT -1", "RPRT -1"}, "refused, RPRT -1"},
        {"no answer", 0, {"", "", ""}, "no answer"},
        {"not rigctld", 0, {"HTTP/1.0 400", "?", "?"}, "an answer that is no report"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TGuardWorld w;
        TFakeNetApi& n = w.net;
        TFakeGuardLog& l = w.log;
        n.refuseConnects = c.refusedConnects;
        n.answers = c.answers;
        TGuard g(kKinds, w.Services(), l, w.clock);
        const std::string said = "KEYING rigctld radio 4533\n";
        g.Feed(said.data(), said.size());
        // The first attempt is made inside this call, at time 0 of this world's clock, and the
        // times below are counted from it.
        g.ProgramGone("its end of the channel closed");
        const auto tickAt = [&](int64_t ms) {
            w.clock.now = ms;
            g.Tick();
        };
        for (int attempt = 2; attempt <= 3; ++attempt) {
            EXPECT_FALSE(g.Done());
            // One millisecond after the previous attempt the guard must ask for a wake-up in
            // kGuardRetryMs - 1, which shows that the wait is measured from the attempt and not
            // from the moment it is asked.
            w.clock.now = (attempt - 2) * kGuardRetryMs + 1;
            EXPECT_EQ(g.WaitMs(), kGuardRetryMs - 1);
            // A tick that comes early must not count as a retry, as the guard may be woken for
            // other reasons, such as another target falling due.
            tickAt((attempt - 1) * kGuardRetryMs - 1);  // not yet
            EXPECT_EQ(n.Count("Connect"), attempt - 1);
            tickAt((attempt - 1) * kGuardRetryMs);
            EXPECT_EQ(n.Count("Connect"), attempt);
        }
        tickAt(3 * kGuardRetryMs);
        EXPECT_TRUE(g.Done());
        EXPECT_FALSE(g.GaveUp());
        EXPECT_EQ(n.openSockets, 0);
        // Three attempts failed but the failure is reported once, so a rig that stays away does
        // not fill the log at every retry.
        ASSERT_EQ(l.Count("Error"), 1);
        EXPECT_NE(l.calls[1].find(std::string("cannot release rigctld radio:4533: ") + c.failure),
                  std::string::npos)
            << l.calls[1];
        EXPECT_EQ(l.calls.back(), "Notice released rigctld radio:4533");
    }
}

TEST_F(GuardTest, ATargetThatCannotBeReleasedIsGivenUpAfterAWhileAndTheGuardEnds) {
    // A thousand refusals are more than the attempts that fit before the guard gives up, and the
    // write error is Other, not Gone, because a device that has gone would count as settled.
    net.refuseConnects = 1000;
    hid.writeError = THidError::Other;
    Say("KEYING rigctld radio 4533\nKEYING gpio /dev/hidraw0 3\n");
    EXPECT_EQ(guard.WaitMs(), -1) << "nothing is due while the program runs";
    Gone();
    // This stops one millisecond short of the limit, and the next call passes it, so the limit is
    // pinned to the exact millisecond.
    Pass(kGuardGiveUpMs - 1);
    EXPECT_FALSE(guard.Done());
    Pass(1);
    EXPECT_TRUE(guard.Done());
    EXPECT_TRUE(guard.GaveUp());
    // The attempts fall at 0, kGuardRetryMs and so on up to kGuardGiveUpMs itself, hence the one
    // added: the last attempt is made at the moment of giving up.
    const int attempts = kGuardGiveUpMs / kGuardRetryMs + 1;
    EXPECT_EQ(net.Count("Connect"), attempts);
    EXPECT_EQ(hid.Count("Write"), attempts);
    EXPECT_EQ(hid.openHandles, 0);
    // Two targets give two errors each, the first failure and the giving up.
    EXPECT_EQ(log.Count("Error"), 4);
    EXPECT_EQ(log.calls.back(),
              "Error gave up releasing GPIO 3 of /dev/hidraw0 (the report could not be "
              "written): it may still be keyed");
}

// ---- the order after a death ----

// What was done by each time since the death.
using TByTime = std::vector<std::pair<int64_t, Strings>>;

const Strings kRigReleased{"Connect radio:4533 1000", "Send T 0", "Close"};
// This port was keyed with "rts -dtr". Its active-low DTR is released by raising the line and its
// RTS by dropping it, both before the close, and "@12" is the handle the call was made on.
const Strings kUsb1Released{"EscapeCommFunction SETDTR @12", "EscapeCommFunction CLRRTS @12",
                            "CloseHandle @12"};
const Strings kUsb0Released{"EscapeCommFunction CLRRTS @11", "CloseHandle @11"};

// The first list is taken by value, so the shared constants stay as they are when expectations are
// built up from them.
Strings Then(Strings a, const Strings& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The last keyed is released at once, whatever its tail; each one before it once its own tail
// has passed since the one after it was released, counted from the end of that release.
TEST_F(GuardTest, AfterADeathTheLastKeyedGoesFirstAndEachBeforeItAfterItsTail) {
    struct Case {
        const char* what;
        int releaseTakesMs;  // rigctld's release, connect and answer
    };
    for (const Case& c : {Case{"a quick release", 0}, Case{"a release that takes a while", 300}}) {
        SCOPED_TRACE(c.what);
        TGuardWorld w;
        TGuard g(kKinds, w.Services(), w.log, w.clock);
        // These are the handles the double treats as open ports. Closing one takes it off the
        // list, which lets the end of the test see whether any port leaked.
        w.comm.ports = {11, 12};
        const auto say = [&](const std::string& t, intptr_t h) { g.Feed(t.data(), t.size(), h); };
        say("KEYING serial ttyUSB0 rts tail 40\n", 11);
        say("KEYING serial ttyUSB1 rts -dtr tail 25\n", 12);
        say("KEYING rigctld radio 4533 tail 10\n", -1);
        Strings log;
        // The log is shared only after the keyings were fed, so the checks made on each port at
        // its handover do not appear among the releases.
        w.net.ShareLog(log);
        w.comm.ShareLog(log);
        // The clock moves while the connection is being made, so the release ends later than it
        // began. Tails counted from the start of a release would then run out up to 300 ms too
        // soon.
        w.net.connecting = [&] { w.clock.now += c.releaseTakesMs; };
        w.clock.now = 1000;
        g.ProgramGone("its end of the channel closed");
        const int64_t r = 1000 + c.releaseTakesMs;  // the rig's release ended
        // With the quick release the rig goes at 1000, ttyUSB1 at 1000 + 25 = 1025 and ttyUSB0 at
        // 1025 + 40 = 1065; with the slow one all three are 300 later. The rows one millisecond
        // before each step show that nothing goes early. The rig's own tail of 10 is not used,
        // since it was keyed last.
        const TByTime byTime = {
            {r, kRigReleased},
            {r + 24, kRigReleased},
            {r + 25, Then(kRigReleased, kUsb1Released)},
            {r + 25 + 39, Then(kRigReleased, kUsb1Released)},
            {r + 25 + 40, Then(Then(kRigReleased, kUsb1Released), kUsb0Released)},
        };
        for (const auto& [at, done] : byTime) {
            SCOPED_TRACE(at - 1000);
            PassOn(g, w.clock, at - w.clock.now);
            EXPECT_EQ(log, done);
            // The guard may be done only when the first target keyed has been released, since
            // ending sooner would leave it keyed.
            EXPECT_EQ(g.Done(), at == byTime.back().first);
        }
        EXPECT_FALSE(g.GaveUp());
        EXPECT_TRUE(w.comm.ports.empty()) << "every port handed over is closed";
    }
}

// A target whose release fails holds up none before it: they follow in order with their tails,
// and it is tried again on its own.
TEST_F(GuardTest, AFailedReleaseInTheMiddleDoesNotStopTheRest) {
    OneLog();
    comm.ports = {11};
    net.refuseConnects = 1;
    Say("KEYING gpio /dev/hidraw0 3 tail 30\n");
    Say("KEYING rigctld radio 4533 tail 20\n");
    Say("KEYING serial ttyUSB0 rts\n", 11);
    // The calls made when the port was handed over are dropped, so the trace starts with the
    // death.
    trace.clear();
    const int64_t died = clock.now;
    Gone();
    EXPECT_EQ(trace, kUsb0Released);
    // The rig's tail of 20 has passed since the serial port went, and its one connection is
    // refused. The retry is due kGuardRetryMs after this attempt.
    Pass(20);
    EXPECT_EQ(trace, Then(kUsb0Released, {"Connect radio:4533 1000"}));
    const Strings pin{"Open hidraw0", "GetIds", "Write 00 00 00 04 00", "Close"};
    // The pin follows 30 ms after the rig's failed attempt, at 50 ms from the death, so a failed
    // release starts the next tail just as a successful one does.
    Pass(30);
    EXPECT_EQ(trace, Then(Then(kUsb0Released, {"Connect radio:4533 1000"}), pin));
    EXPECT_FALSE(guard.Done());
    // The span is worked out from the death, since 50 ms have passed already; it ends exactly at
    // the rig's second attempt, at 20 + kGuardRetryMs.
    Pass(died + 20 + kGuardRetryMs - clock.now);
    EXPECT_EQ(trace,
              Then(Then(Then(kUsb0Released, {"Connect radio:4533 1000"}), pin), kRigReleased));
    EXPECT_TRUE(guard.Done());
    EXPECT_FALSE(guard.GaveUp());
    EXPECT_EQ(log.Count("Error"), 1);
}

// A serial port's release cannot be tried again once its handle is closed, and is closed
// whatever happens: its lines are the system's to drop at that last close.
TEST_F(GuardTest, APortWhoseLinesCannotBeDroppedIsClosedAndTheRestStillFollow) {
    struct Case {
        const char* what;
        bool gone;
        const char* said;
        bool gaveUp;
    };
    const Case cases[] = {
        {"the port refuses", false,
         "Error cannot release serial port ttyUSB1: its lines could not be dropped; closed for "
         "the system to drop them",
         true},
        {"the port has gone", true, "Notice serial port ttyUSB1 has gone, and its keying with it",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TGuardWorld w;
        TGuard g(kKinds, w.Services(), w.log, w.clock);
        // The ports are keyed in the order 11, 12, 13, so 13 is released at once, 12 after 10 ms
        // and 11 after 20. The one that fails has a release both before and after it.
        w.comm.ports = {11, 12, 13};
        for (const auto& [line, h] : {std::pair{"KEYING serial ttyUSB0 rts tail 10\n", 11},
                                      std::pair{"KEYING serial ttyUSB1 rts -dtr tail 10\n", 12},
                                      std::pair{"KEYING serial ttyUSB2 rts\n", 13}})
            g.Feed(line, std::strlen(line), h);
        // Raising DTR on handle 12 fails in both cases. What tells them apart is the modem status
        // query: if that fails too, the port has gone, and if it works, the port is there but
        // refuses.
        w.comm.fail = {"EscapeCommFunction SETDTR @12"};
        if (c.gone) w.comm.fail.insert("GetCommModemStatus @12");
        g.ProgramGone("its end of the channel closed");
        PassOn(g, w.clock, 20);
        EXPECT_TRUE(g.Done());
        // Giving up here is a verdict about the one port and not a time-out: its handle is closed,
        // so no later attempt is possible, and the guard reports at its end that something may
        // have stayed keyed.
        EXPECT_EQ(g.GaveUp(), c.gaveUp);
        EXPECT_TRUE(w.comm.ports.empty());
        EXPECT_EQ(w.comm.Count("EscapeCommFunction CLRRTS @11"), 1) << "the one before it";
        // The failure on DTR must not end the release of that port early, because RTS may still be
        // dropped and could be the line that keys.
        EXPECT_EQ(w.comm.Count("EscapeCommFunction CLRRTS @12"), 1) << "its other line";
        EXPECT_NE(std::find(w.log.calls.begin(), w.log.calls.end(), c.said), w.log.calls.end());
    }
}

// ---- the ports handed over ----

TEST_F(GuardTest, APortIsCheckedWhenHandedOverAndLetGoAtOnceWhenReleased) {
    comm.ports = {11};
    Say("KEYING serial ttyUSB0 rts tail 40\n", 11);
    // The two calls are the check that what came is a serial port that answers. Neither changes
    // RTS or DTR, which matters as the program is keying through the same port.
    EXPECT_EQ(comm.calls, (Strings{"SetupComm 2048 2048 @11", "GetCommModemStatus @11"}));
    ASSERT_EQ(guard.Held().size(), 1u);
    EXPECT_EQ(guard.Held()[0].handle, 11);
    // Released by the program: the guard's duplicate is closed now, its lines left alone.
    Say("RELEASED serial ttyUSB0 rts\n");
    EXPECT_EQ(comm.calls.back(), "CloseHandle @11");
    // The port is shared with the program, which may key again at once, so the guard must not
    // touch the lines after a release it was told of.
    EXPECT_EQ(comm.Count("EscapeCommFunction"), 0);
    Gone();
    EXPECT_TRUE(guard.Done());
    // Two calls from the check and one close make three, so the program's end adds nothing for a
    // port already let go.
    EXPECT_EQ(comm.calls.size(), 3u);
}

TEST_F(GuardTest, AHandleNoKeyingTakesIsClosedAndAPortWithoutOneIsNotGuarded) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, intptr_t>> chunks;  // bytes, and the handle beside
        Strings held;                                          // labels, handle
        Strings closed;
        const char* error;
    };
    const char* usb0 = "KEYING serial ttyUSB0 rts\n";
    // A handle belongs to the first keying of a port that completes with or after its chunk. It
    // waits while a line comes in pieces and passes over a rigctld keying earlier in the same
    // chunk, but it is closed if the chunk leaves no line to take it.
    const Case cases[] = {
        {"beside a rigctld keying",
         {{"KEYING rigctld radio 4533\n", 11}},
         {"rigctld radio:4533 -1"},
         {"CloseHandle @11"},
         nullptr},
        {"beside a line that is no message",
         {{"KEYING serial ttyUSB0 rtx\n", 11}},
         {},
         {"CloseHandle @11"},
         "ignored a line that is no message"},
        {"what came is no port",
         {{usb0, 13}},
         {},
         {"CloseHandle @13"},
         "ignored the keying of serial port ttyUSB0: what came with it is no serial port"},
        {"nothing came",
         {{usb0, -1}},
         {},
         {},
         "no port came with the keying of serial port ttyUSB0: it is not guarded"},
        {"told twice",
         {{usb0, 11}, {usb0, 12}},
         {"serial port ttyUSB0 11"},
         {"CloseHandle @12"},
         nullptr},
        {"its line in pieces",
         {{"KEYING serial tty", 11}, {"USB0 rts\n", -1}},
         {"serial port ttyUSB0 11"},
         {},
         nullptr},
        {"with the last of two lines",
         {{"KEYING rigctld radio 4533\nKEYING serial ttyUSB0 rts\n", 11}},
         {"rigctld radio:4533 -1", "serial port ttyUSB0 11"},
         {},
         nullptr},
        {"after the goodbye", {{"BYE\n", -1}, {usb0, 11}}, {}, {"CloseHandle @11"}, nullptr},
        {"named by a line, where ports are passed",
         {{"HANDLE 11\n", -1}, {usb0, -1}},
         {},
         {},
         "ignored a line that is no message: \"HANDLE 11\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TGuardWorld w;
        TGuard g(kKinds, w.Services(), w.log, w.clock);
        w.comm.ports = {11, 12, 13};
        // Handle 13 fails the first call of the port check and so plays a descriptor that is no
        // serial port.
        w.comm.fail = {"SetupComm 2048 2048 @13"};
        for (const auto& [bytes, handle] : c.chunks) g.Feed(bytes.data(), bytes.size(), handle);
        Strings held;
        // The label and handle together show which port a target kept: when told twice it keeps
        // 11, the first, and the duplicate 12 is closed.
        for (const TGuardTarget& t : g.Held())
            held.push_back(t.Label() + " " + std::to_string(t.handle));
        EXPECT_EQ(held, c.held);
        Strings closed;
        for (const std::string& call : w.comm.calls)
            if (call.starts_with("CloseHandle")) closed.push_back(call);
        EXPECT_EQ(closed, c.closed);
        const bool said = std::any_of(w.log.calls.begin(), w.log.calls.end(), [&](auto& l) {
            return c.error && l.find(c.error) != std::string::npos;
        });
        EXPECT_EQ(said, c.error != nullptr) << (w.log.calls.empty() ? "" : w.log.calls[0]);
    }
}

// Windows: the program duplicates the port into the guard and names it by the line before.
TEST_F(GuardTest, WhereHandlesAreNamedTheLineBeforeAKeyingNamesItsPort) {
    // In this mode a HANDLE line is a message. The fixture's own guard, which is given ports
    // beside the bytes, would refuse it as unreadable.
    TGuard named(kKinds, Services(), log, clock, TGuardHandles::Named);
    comm.ports = {11, 12};
    // Handle 11 goes to COM3. Handle 12 is followed by a rigctld keying, which takes no port, so
    // it is closed. "011" has a leading zero and 0 is no handle, so COM4 is left without a port
    // and is not guarded.
    const std::string said =
        "HANDLE 11\nKEYING serial COM3 rts tail 5\nHANDLE 12\nKEYING rigctld radio 4533\n"
        "HANDLE 011\nHANDLE 0\nKEYING serial COM4 rts\n";
    named.Feed(said.data(), said.size());
    ASSERT_EQ(named.Held().size(), 2u);
    EXPECT_EQ(named.Held()[0].handle, 11);
    EXPECT_EQ(named.Held()[0].tailMs, 5);
    EXPECT_EQ(comm.Count("CloseHandle @12"), 1) << "a rigctld keying takes no port";
    EXPECT_EQ(log.Count("Error"), 3);  // two handles that are no number, a keying without one
    named.ProgramGone("its end of the pipe closed");
    // The rigctld target was keyed last and went at the end of the program, so COM3 is due after
    // its own tail of 5 ms and the guard is done by then.
    PassOn(named, clock, 5);
    EXPECT_TRUE(named.Done());
    EXPECT_TRUE(comm.ports.empty());
}

TEST_F(GuardTest, APortStillKeyedAtTheGoodbyeIsReleased) {
    comm.ports = {11};
    Say("KEYING serial ttyUSB0 rts\n", 11);
    Say("BYE\n");
    // There is no tick after the goodbye: the release and the close happen while the line is being
    // read, and the guard is done when Feed returns.
    EXPECT_TRUE(guard.Done());
    EXPECT_EQ(comm.Count("EscapeCommFunction CLRRTS @11"), 1);
    EXPECT_EQ(log.calls.back(),
              "Notice released serial port ttyUSB0 (still keyed at the program's goodbye)");
}

}  // namespace
}  // namespace brelvia
