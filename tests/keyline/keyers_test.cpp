// The GPIO, rigctld and serial keyers over doubles of their system services: what reaches the
// device or the server when keying and releasing, and that every failure is reported clearly,
// leaves nothing keyed and ends closed.
#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "keyline/comport.h"
#include "keyline/keyer_gpio.h"
#include "keyline/keyer_rigctld.h"
#include "keyline/keyer_serial.h"
#include "tests/support/fake_commapi.h"
#include "tests/support/fake_hidapi.h"
#include "tests/support/fake_netapi.h"
#include "tests/support/fake_releaseguard.h"

namespace brelvia {
namespace {

using test::TFakeCommApi;
using test::TFakeHidApi;
using test::TFakeNetApi;
using test::TFakeReleaseGuard;
using Strings = std::vector<std::string>;

// The text goes through ParseTarget, so these tests also rest on how "gpio:hidraw0" and
// "rigctld:h:1" are split. A test that leaves the pin out gets kGpioPinDefault, which the expected
// reports show as GPIO 3, bit 04.
TKeyRequest Request(const std::string& name, int pin = kGpioPinDefault) {
    TKeyRequest r;
    r.target = ParseTarget(name);
    r.gpioPin = pin;
    return r;
}

std::string Raised(const std::function<void()>& f) {
    try {
        f();
    } catch (const ETargetError& e) {
        return e.what();
    }
    return "";
}

// ---- GPIO ----

TEST(GpioKeyerTest, KeysAndReleasesWithOneReportEachOnTheChosenPin) {
    for (int pin : {3, 1, 4}) {
        SCOPED_TRACE(pin);
        TFakeHidApi hid;
        TGpioKeyer keyer(hid);
        ASSERT_TRUE(keyer.Key(Request("gpio:hidraw2", pin)));
        EXPECT_TRUE(keyer.Open());
        keyer.Release();
        EXPECT_FALSE(keyer.Open());
        // Pin n is bit n - 1: pin 3 gives 1 << 2 = 04, pin 1 gives 01 and pin 4 gives 08. Keying
        // sets the bit in the third and fourth bytes; the release clears the third and keeps the
        // fourth, so pin 3 goes from "00 00 04 04 00" to "00 00 00 04 00".
        const std::string bit = pin == 3 ? "04" : pin == 1 ? "01" : "08";
        EXPECT_EQ(hid.calls,
                  (Strings{"Open hidraw2", "GetIds", "Write 00 00 " + bit + " " + bit + " 00",
                           "Write 00 00 00 " + bit + " 00", "Close"}));
    }
}

// How far the keying got decides what has to be undone. A failed open leaves nothing to close. A
// device with the wrong ids, or with ids that cannot be read, is closed without a report being
// written to it. A refused report is still followed by the one that drops the pin, because an
// error does not prove that the pin stayed down.
TEST(GpioKeyerTest, AFailedKeyingReportsLeavesThePinDownAndEndsClosed) {
    struct Case {
        const char* what;
        THidError openError, idsError, writeError;
        uint16_t product;
        const char* message;
        Strings calls;
    };
    const Case cases[] = {
        {"no such node",
         THidError::NotFound,
         THidError::None,
         THidError::None,
         0x013c,
         "Интерфейс GPIO не найден: hidraw0",
         {"Open hidraw0"}},
        {"no write permission",
         THidError::Denied,
         THidError::None,
         THidError::None,
         0x013c,
         "Нет прав на запись в интерфейс GPIO (правило udev): hidraw0",
         {"Open hidraw0"}},
        {"another device behind the node",
         THidError::None,
         THidError::None,
         THidError::None,
         0x0001,
         "Устройство не является интерфейсом GPIO: hidraw0",
         {"Open hidraw0", "GetIds", "Close"}},
        {"unplugged before the ids",
         THidError::None,
         THidError::Gone,
         THidError::None,
         0x013c,
         "Устройство не является интерфейсом GPIO: hidraw0",
         {"Open hidraw0", "GetIds", "Close"}},
        {"the report is refused",
         THidError::None,
         THidError::None,
         THidError::Other,
         0x013c,
         "Ошибка записи в интерфейс GPIO: hidraw0",
         {"Open hidraw0", "GetIds", "Write 00 00 04 04 00", "Write 00 00 00 04 00", "Close"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFakeHidApi hid;
        hid.openError = c.openError;
        hid.idsError = c.idsError;
        hid.writeError = c.writeError;
        hid.product = c.product;
        TGpioKeyer keyer(hid);
        EXPECT_EQ(Raised([&] { keyer.Key(Request("gpio:hidraw0")); }), c.message);
        EXPECT_FALSE(keyer.Open());
        EXPECT_EQ(hid.openHandles, 0);
        // The whole sequence is compared, so an extra write to a device that was turned down fails
        // the test as surely as a missing close.
        EXPECT_EQ(hid.calls, c.calls);
        // Nothing is left to release.
        keyer.Release();
        EXPECT_EQ(hid.calls, c.calls);
    }
}

// Unlike a write the interface refused while still plugged in, Gone ends the keying for good: the
// release reports it once, closes the handle and leaves nothing to try again.
TEST(GpioKeyerTest, UnpluggedWhileKeyedIsNoticedAndTheReleaseEndsClosed) {
    TFakeHidApi hid;
    TGpioKeyer keyer(hid);
    keyer.Key(Request("gpio:hidraw0"));
    keyer.CheckPresent();  // still there
    // Ids and writes fail together, as they would on a device that was pulled out, so both
    // CheckPresent and Release meet the loss.
    hid.idsError = THidError::Gone;
    hid.writeError = THidError::Gone;
    EXPECT_EQ(Raised([&] { keyer.CheckPresent(); }), "Интерфейс GPIO отключён: hidraw0");
    EXPECT_EQ(Raised([&] { keyer.Release(); }), "Интерфейс GPIO отключён: hidraw0");
    EXPECT_FALSE(keyer.Open());
    EXPECT_EQ(hid.openHandles, 0);
    // Plugged back in: the next keying starts afresh.
    hid.idsError = hid.writeError = THidError::None;
    EXPECT_TRUE(keyer.Key(Request("gpio:hidraw0")));
}

// The destructor has to write the drop itself, since closing the handle is not relied on to lower
// the pin. The inner scope ends the keyer while the fake is still there to be asked what it
// received.
TEST(GpioKeyerTest, GoingAwayDropsThePin) {
    TFakeHidApi hid;
    {
        TGpioKeyer keyer(hid);
        keyer.Key(Request("gpio:hidraw0"));
    }
    EXPECT_EQ(hid.Writes(), (Strings{"00 00 04 04 00", "00 00 00 04 00"}));
    EXPECT_EQ(hid.openHandles, 0);
}

// ---- rigctld ----

TEST(RigctldKeyerTest, KeysAndReleasesOverOneConnection) {
    TFakeNetApi net;
    TRigctldKeyer keyer(net);
    ASSERT_TRUE(keyer.Key(Request("rigctld:radio:4533")));
    EXPECT_TRUE(keyer.Open());
    // The check adds no entry to the expected calls: it must not put a command of its own on the
    // connection between "T 1" and "T 0".
    keyer.CheckPresent();
    keyer.Release();
    EXPECT_FALSE(keyer.Open());
    EXPECT_EQ(net.calls, (Strings{"Connect radio:4533 1000", "Send T 1", "Send T 0", "Close"}));
}

TEST(RigctldKeyerTest, AFailedKeyingReportsSendsTheReleaseAndEndsClosed) {
    struct Case {
        const char* what;
        int refuse;
        std::deque<std::string> answers;
        const char* message;
        Strings calls;
        bool mayTransmit;  // the release after it was not confirmed
    };
    const Case cases[] = {
        {"refused or absent",
         1,
         {},
         "Нет связи с rigctld: localhost:4532",
         {"Connect localhost:4532 1000"},
         false},
        {"the rig refuses",
         0,
         {"RPRT -11"},
         "rigctld отказал в команде PTT: localhost:4532, RPRT -11",
         {"Connect localhost:4532 1000", "Send T 1", "Send T 0", "Close"},
         false},
        {"not rigctld",
         0,
         {"HTTP/1.0 400"},
         "Непонятный ответ rigctld: localhost:4532",
         {"Connect localhost:4532 1000", "Send T 1", "Send T 0", "Close"},
         false},
        // No answer in time: the rig may have keyed. The connection is given up, and a new one
        // carries the release and asks the rig whether it stopped.
        {"no answer, the rig says it stopped",
         0,
         {"", "RPRT 0", "0"},
         "Связь с rigctld потеряна: localhost:4532",
         {"Connect localhost:4532 1000", "Send T 1", "Close", "Connect localhost:4532 1000",
          "Send T 0", "Send t", "Close"},
         false},
        {"no answer, and none to the release either",
         0,
         {"", ""},
         "Связь с rigctld потеряна: localhost:4532",
         {"Connect localhost:4532 1000", "Send T 1", "Close", "Connect localhost:4532 1000",
          "Send T 0", "Close"},
         true},
        {"no answer, then rigctld out of reach",
         -1,
         {""},
         "Связь с rigctld потеряна: localhost:4532",
         {"Connect localhost:4532 1000", "Send T 1", "Close", "Connect localhost:4532 1000"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFakeNetApi net;
        // -1: the first connect is accepted, the next refused.
        net.refuseConnects = c.refuse < 0 ? 1 : c.refuse;
        net.acceptFirst = c.refuse < 0 ? 1 : 0;
        net.answers = c.answers;
        TRigctldKeyer keyer(net);
        EXPECT_EQ(Raised([&] { keyer.Key(Request("rigctld:localhost:4532")); }), c.message);
        EXPECT_FALSE(keyer.Open());
        EXPECT_EQ(keyer.Unconfirmed(), c.mayTransmit);
        EXPECT_EQ(net.openSockets, 0);
        EXPECT_EQ(net.calls, c.calls);
    }
}

TEST(RigctldKeyerTest, ReleaseAlwaysTriesTheReleaseAndEndsClosed) {
    struct Case {
        const char* what;
        bool lost;
        int refuse;                       // connects refused after the drop
        std::deque<std::string> answers;  // after the keying's
        const char* message;
        Strings calls;     // after the keying's
        bool mayTransmit;  // rigctld holds PTT after its client has gone
    };
    const Case cases[] = {
        {"the rig refuses",
         false,
         0,
         {"RPRT -1"},
         "rigctld отказал в команде PTT: h:1, RPRT -1",
         {"Send T 0", "Close"},
         true},
        {"dropped, rigctld back",
         true,
         0,
         {},
         "",
         {"Send T 0", "Close", "Connect h:1 1000", "Send T 0", "Close"},
         false},
        {"dropped, rigctld out of reach",
         true,
         1,
         {},
         "Связь с rigctld потеряна: h:1",
         {"Send T 0", "Close", "Connect h:1 1000"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFakeNetApi net;
        TRigctldKeyer keyer(net);
        keyer.Key(Request("rigctld:h:1"));
        net.calls.clear();
        net.lost = c.lost;
        net.refuseConnects = c.refuse;
        net.answers = c.answers;
        EXPECT_EQ(Raised([&] { keyer.Release(); }), c.message);
        EXPECT_FALSE(keyer.Open());
        EXPECT_EQ(keyer.Unconfirmed(), c.mayTransmit);
        EXPECT_EQ(net.openSockets, 0);
        EXPECT_EQ(net.calls, c.calls);
    }
}

// A rig that refused the release, or a rigctld that did not answer it or cannot be reached, may
// still transmit: the next Release connects again, sends "T 0" and asks "t" until the rig says
// it stopped.
TEST(RigctldKeyerTest, AReleaseTheRigDidNotConfirmIsTriedAgainUntilItSaysItStopped) {
    struct Case {
        const char* what;
        std::deque<std::string> first;  // the answers to the first release
        int refuse;                     // connects refused at the second
        std::deque<std::string> second;
        const char* message;  // of the second release
        bool unconfirmed;     // after it
        Strings calls;        // of the second release
    };
    const Case cases[] = {
        {"refused, then confirmed",
         {"RPRT -1"},
         0,
         {"RPRT 0", "0"},
         "",
         false,
         {"Connect h:1 1000", "Send T 0", "Send t", "Close"}},
        {"not answered, then still transmitting",
         {"", ""},
         0,
         {"RPRT 0", "1"},
         "rigctld отказал в команде PTT: h:1, RPRT 0",
         true,
         {"Connect h:1 1000", "Send T 0", "Send t", "Close"}},
        {"refused again",
         {"RPRT -1"},
         0,
         {"RPRT -9"},
         "rigctld отказал в команде PTT: h:1, RPRT -9",
         true,
         {"Connect h:1 1000", "Send T 0", "Close"}},
        {"refused, then rigctld out of reach",
         {"RPRT -1"},
         1,
         {},
         "Связь с rigctld потеряна: h:1",
         true,
         {"Connect h:1 1000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TFakeNetApi net;
        TRigctldKeyer keyer(net);
        keyer.Key(Request("rigctld:h:1"));
        net.answers = c.first;
        EXPECT_NE(Raised([&] { keyer.Release(); }), "");
        EXPECT_TRUE(keyer.Unconfirmed());
        EXPECT_FALSE(keyer.Open());
        net.calls.clear();
        net.refuseConnects = c.refuse;
        net.answers = c.second;
        EXPECT_EQ(Raised([&] { keyer.Release(); }), c.message);
        EXPECT_EQ(keyer.Unconfirmed(), c.unconfirmed);
        EXPECT_EQ(net.openSockets, 0);
        EXPECT_EQ(net.calls, c.calls);
    }
}

// Here the handle stays open after the failed drop, where the rigctld keyer closes its connection
// and makes a new one. The second release therefore has just the write and the close, with no Open
// or GetIds before them.
TEST(GpioKeyerTest, ADropTheInterfaceDidNotTakeIsWrittenAgain) {
    TFakeHidApi hid;
    TGpioKeyer keyer(hid);
    keyer.Key(Request("gpio:hidraw0"));
    hid.writeError = THidError::Other;
    EXPECT_EQ(Raised([&] { keyer.Release(); }), "Ошибка записи в интерфейс GPIO: hidraw0");
    EXPECT_TRUE(keyer.Unconfirmed());
    EXPECT_TRUE(keyer.Open());
    hid.writeError = THidError::None;
    hid.calls.clear();
    EXPECT_EQ(Raised([&] { keyer.Release(); }), "");
    EXPECT_FALSE(keyer.Unconfirmed());
    EXPECT_FALSE(keyer.Open());
    EXPECT_EQ(hid.calls, (Strings{"Write 00 00 00 04 00", "Close"}));
}

// The loss raises nothing by itself; it comes out at the next CheckPresent, so the caller has to
// keep asking while keyed.
TEST(RigctldKeyerTest, ALostConnectionIsNoticedWhileKeyed) {
    TFakeNetApi net;
    TRigctldKeyer keyer(net);
    keyer.Key(Request("rigctld:h:1"));
    net.lost = true;
    EXPECT_EQ(Raised([&] { keyer.CheckPresent(); }), "Связь с rigctld потеряна: h:1");
}

// The fake is declared outside the scope because the keyer's destructor still sends "T 0" through
// it and closes the socket.
TEST(RigctldKeyerTest, GoingAwayReleasesTheRig) {
    TFakeNetApi net;
    {
        TRigctldKeyer keyer(net);
        keyer.Key(Request("rigctld:h:1"));
    }
    EXPECT_EQ(net.Sent(), (Strings{"T 1", "T 0"}));
    EXPECT_EQ(net.openSockets, 0);
}

// ---- the release guard ----

// The guard hears of a keying before it reaches the device, and of a release only once the
// release is confirmed (or the device has gone): a target that may still transmit stays guarded.
TEST(KeyerGuardTest, TheGuardIsToldBeforeEachKeyingAndAfterEachConfirmedRelease) {
    struct Case {
        const char* what;
        std::deque<std::string> answers;  // keying's, then release's
        bool lostBeforeRelease;
        Strings calls;
    };
    const char* rig = "Keying rigctld h:1";
    const char* done = "Released rigctld h:1";
    const Case cases[] = {
        {"keyed and released",
         {"RPRT 0", "RPRT 0"},
         false,
         {"Connect h:1 1000", rig, "Send T 1", "Send T 0", "Close", done}},
        {"the keying refused",
         {"RPRT -11"},
         false,
         {"Connect h:1 1000", rig, "Send T 1", "Send T 0", "Close", done}},
        {"no answer to the keying",
         {""},
         false,
         {"Connect h:1 1000", rig, "Send T 1", "Close", "Connect h:1 1000", "Send T 0", "Send t",
          "Close"}},
        {"no answer to the keying, the rig says it stopped",
         {"", "RPRT 0", "0"},
         false,
         {"Connect h:1 1000", rig, "Send T 1", "Close", "Connect h:1 1000", "Send T 0", "Send t",
          "Close", done}},
        {"the release refused",
         {"RPRT 0", "RPRT -1"},
         false,
         {"Connect h:1 1000", rig, "Send T 1", "Send T 0", "Close"}},
        {"lost, released over a new connection",
         {"RPRT 0", "RPRT 0"},
         true,
         {"Connect h:1 1000", rig, "Send T 1", "Send T 0", "Close", "Connect h:1 1000", "Send T 0",
          "Close", done}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Strings log;
        TFakeNetApi net;
        TFakeReleaseGuard guard;
        net.ShareLog(log);
        guard.ShareLog(log);
        net.answers = c.answers;
        TRigctldKeyer keyer(net, guard);
        try {
            keyer.Key(Request("rigctld:h:1"));
            net.lost = c.lostBeforeRelease;
            keyer.Release();
        } catch (const ETargetError&) {
        }
        EXPECT_EQ(log, c.calls);
    }
    TFakeNetApi net;
    TFakeReleaseGuard guard;
    net.refuseConnects = 1;
    TRigctldKeyer keyer(net, guard);
    Raised([&] { keyer.Key(Request("rigctld:h:1")); });
    EXPECT_EQ(guard.calls, Strings{}) << "nothing was keyed";
}

TEST(KeyerGuardTest, TheGpioPinIsGuardedFromBeforeItRisesUntilItIsDown) {
    struct Case {
        const char* what;
        THidError keyError, releaseError;
        Strings calls;
    };
    const char* pin = "Keying GPIO 3 of /dev/hidraw0";
    const char* done = "Released GPIO 3 of /dev/hidraw0";
    const Case cases[] = {
        {"keyed and released",
         THidError::None,
         THidError::None,
         {"Open hidraw0", "GetIds", pin, "Write 00 00 04 04 00", "Write 00 00 00 04 00", "Close",
          done}},
        // The interface is there and did not take the drop: it stays open for the next try,
        // and the pin stays guarded.
        {"the release fails",
         THidError::None,
         THidError::Other,
         {"Open hidraw0", "GetIds", pin, "Write 00 00 04 04 00", "Write 00 00 00 04 00"}},
        {"unplugged while keyed",
         THidError::None,
         THidError::Gone,
         {"Open hidraw0", "GetIds", pin, "Write 00 00 04 04 00", "Write 00 00 00 04 00", "Close",
          done}},
        {"the keying fails",
         THidError::Other,
         THidError::Other,
         {"Open hidraw0", "GetIds", pin, "Write 00 00 04 04 00", "Write 00 00 00 04 00", "Close"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Strings log;
        TFakeHidApi hid;
        TFakeReleaseGuard guard;
        hid.ShareLog(log);
        guard.ShareLog(log);
        hid.writeError = c.keyError;
        TGpioKeyer keyer(hid, guard);
        try {
            keyer.Key(Request("gpio:hidraw0"));
            hid.writeError = c.releaseError;
            keyer.Release();
        } catch (const ETargetError&) {
        }
        EXPECT_EQ(log, c.calls);
    }
}

// Where a node's name is a place in a list (Windows), the guard hears the name the open found,
// which stays the interface's while devices come and go; the keying and its release name the
// same one.
TEST(KeyerGuardTest, TheGuardHearsThePinByTheNameThatOpensItsInterfaceAgain) {
    const std::string path =
        "\\\\?\\hid#vid_0d8c&pid_000c#7&2a1b&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
    Strings log;
    TFakeHidApi hid;
    TFakeReleaseGuard guard;
    hid.ShareLog(log);
    guard.ShareLog(log);
    hid.stableName = path;
    TGpioKeyer keyer(hid, guard);
    keyer.Key(Request("gpio:hid0"));
    keyer.Release();
    EXPECT_EQ(log,
              (Strings{"Open hid0", "GetIds", "Keying GPIO 3 of " + path, "Write 00 00 04 04 00",
                       "Write 00 00 00 04 00", "Close", "Released GPIO 3 of " + path}));
}

// A serial port is handed to the guard only when its output asks for it (one of a sequence):
// from before its lines rise until it is closed, released or not. The tail goes along.
TEST(KeyerGuardTest, ASerialPortIsHandedToTheGuardOnlyWhenItsOutputAsks) {
    struct Case {
        const char* what;
        bool guarded;
        const char* failing;  // a call of the port's that fails
        Strings calls;        // the lines and the guard, in order
    };
    const char* told = "Keying serial port ttyUSB0 tail 30 handle 7";
    const char* untold = "Released serial port ttyUSB0 tail 30 handle 7";
    const Case cases[] = {
        {"guarded, keyed and released",
         true,
         "-",
         {told, "EscapeCommFunction SETRTS", "EscapeCommFunction CLRDTR",
          "EscapeCommFunction CLRDTR", "EscapeCommFunction CLRRTS", "CloseHandle", untold}},
        {"not guarded",
         false,
         "-",
         {"EscapeCommFunction SETRTS", "EscapeCommFunction CLRDTR", "EscapeCommFunction CLRDTR",
          "EscapeCommFunction CLRRTS", "CloseHandle"}},
        {"guarded, the raise fails",
         true,
         "EscapeCommFunction SETRTS",
         {told, "EscapeCommFunction SETRTS", "EscapeCommFunction CLRDTR",
          "EscapeCommFunction CLRRTS", "CloseHandle", untold}},
        // Closed all the same: the guard lets go of its duplicate, the last, and the system
        // drops what is left of the lines.
        {"guarded, the release fails",
         true,
         "EscapeCommFunction CLRRTS",
         {told, "EscapeCommFunction SETRTS", "EscapeCommFunction CLRDTR",
          "EscapeCommFunction CLRDTR", "EscapeCommFunction CLRRTS", "CloseHandle", untold}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Strings log;
        TFakeCommApi comm;
        TFakeReleaseGuard guard;
        comm.ShareLog(log);
        guard.ShareLog(log);
        TBComPort port(comm);
        TSerialKeyer keyer(port, &guard);
        TKeyRequest r = Request("ttyUSB0");
        r.rts = true;
        r.guarded = c.guarded;
        r.tailMs = 30;
        const bool atTheKeying = std::string(c.failing).find("SET") != std::string::npos;
        if (atTheKeying) comm.fail = {c.failing};
        Raised([&] {
            if (keyer.Key(r)) {
                comm.fail = {c.failing};
                keyer.Release();
            }
        });
        Strings seen;
        for (const std::string& call : log)
            if (call.starts_with("Escape") || call.starts_with("Close") ||
                call.starts_with("Keying") || call.starts_with("Released"))
                seen.push_back(call);
        EXPECT_EQ(seen, c.calls);
        EXPECT_FALSE(keyer.Open());
    }
}

// An active-low pin is set high (released) right after the open, before the guard is told and
// before the keying brings it low; the guard is told its polarity, so that it releases it high.
TEST(KeyerGuardTest, AnActiveLowPinIsHighFromTheOpenLowOnlyWhileKeyedAndGuardedHigh) {
    struct Case {
        bool low;
        Strings calls;
    };
    const Case cases[] = {
        {false,
         {"Open hidraw0", "GetIds", "Keying GPIO 3 of /dev/hidraw0", "Write 00 00 04 04 00",
          "Write 00 00 00 04 00", "Close", "Released GPIO 3 of /dev/hidraw0"}},
        {true,
         {"Open hidraw0", "GetIds", "Write 00 00 04 04 00",
          "Keying GPIO 3 (active low) of /dev/hidraw0", "Write 00 00 00 04 00",
          "Write 00 00 04 04 00", "Close", "Released GPIO 3 (active low) of /dev/hidraw0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.low ? "active low" : "active high");
        Strings log;
        TFakeHidApi hid;
        TFakeReleaseGuard guard;
        hid.ShareLog(log);
        guard.ShareLog(log);
        TGpioKeyer keyer(hid, guard);
        TKeyRequest request = Request("gpio:hidraw0");
        request.gpioLow = c.low;
        ASSERT_TRUE(keyer.Key(request));
        keyer.Release();
        EXPECT_EQ(log, c.calls);
    }
    // An interface that does not take the released level at the open is not keyed at all.
    TFakeHidApi hid;
    TFakeReleaseGuard guard;
    hid.writeError = THidError::Other;
    TGpioKeyer keyer(hid, guard);
    TKeyRequest request = Request("gpio:hidraw0");
    request.gpioLow = true;
    EXPECT_EQ(Raised([&] { keyer.Key(request); }), msg::kGpioWrite + std::string("hidraw0"));
    EXPECT_FALSE(keyer.Open());
    EXPECT_EQ(guard.calls, Strings{});
}

}  // namespace
}  // namespace brelvia
