/*
 * Drives the serial port component against a fake system API that records each call by name and
 * arguments, the handles passed, and the last control block and timeouts, and that can be told
 * which calls to fail. The tests compare whole call traces, because the order of the steps in
 * opening and closing is part of the contract. They check that a failed open gives its handle
 * back, that a close runs to its end whatever fails, and that settings are stored while the port
 * is closed and applied at once while it is open. The shared fixture holds one fake and one port;
 * tests that need untouched defaults build their own pair.
 */
#include "keyline/comport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "tests/support/fake_commapi.h"

namespace brelvia {
namespace {

using test::TFakeCommApi;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Trace = std::vector<std::string>;

// What a successful open of an untouched port calls: COM2 and 2048-byte buffers are the defaults.
// A test that changes the name or the sizes cannot compare with this trace.
const Trace kOpenTrace = {"CreateFile \\\\.\\COM2", "SetupComm 2048 2048", "SetCommState",
                          "SetCommTimeouts"};
// DTR falls before RTS, and the handle goes last because the other steps need it. PurgeComm 3
// aborts pending writes and reads (1 + 2); 12 clears both buffers (4 + 8).
const Trace kCloseTrace = {"EscapeCommFunction CLRDTR", "EscapeCommFunction CLRRTS", "PurgeComm 3",
                           "PurgeComm 12", "CloseHandle"};

class ComPortTest : public ::testing::Test {
public:
    // Opens the port and forgets the calls it took, so a test sees only what follows.
    void OpenQuietly() {
        ASSERT_TRUE(port.Open());
        api.calls.clear();
    }
    // Returns the message of the EComPort that the action raised. The fixed text for no exception
    // matches no expected message, so a missing failure shows up in the comparison. Exceptions of
    // other types pass through and fail the test.
    std::string Raised(const std::function<void()>& action) {
        try {
            action();
        } catch (const EComPort& e) {
            return e.what();
        }
        return "(nothing raised)";
    }

    // Declared before the port and so destroyed after it: the port's destructor closes an open
    // port through this object.
    TFakeCommApi api;
    TBComPort port{api};
};

// ---- Open and Close ----

TEST_F(ComPortTest, OpenCreatesAndConfiguresInOrderOnTheOpenedHandle) {
    EXPECT_TRUE(port.Open());
    EXPECT_EQ(api.calls, kOpenTrace);
    EXPECT_THAT(api.handles, Each(TFakeCommApi::kHandle));
    EXPECT_TRUE(port.Connected());
    EXPECT_EQ(port.PortHandle(), TFakeCommApi::kHandle);
}

TEST_F(ComPortTest, CloseDropsDtrThenRtsPurgesAndClosesTheHandle) {
    OpenQuietly();
    EXPECT_TRUE(port.Close());
    EXPECT_EQ(api.calls, kCloseTrace);
    EXPECT_THAT(api.handles, Each(TFakeCommApi::kHandle));
    EXPECT_FALSE(port.Connected());
}

// Both calls report success when there is nothing to do. A second open must not create another
// handle, and a second close must not touch one that has been given back.
TEST_F(ComPortTest, OpenWhileOpenAndCloseWhileClosedMakeNoCall) {
    EXPECT_TRUE(port.Close());
    EXPECT_THAT(api.calls, IsEmpty());
    OpenQuietly();
    EXPECT_TRUE(port.Open());
    EXPECT_THAT(api.calls, IsEmpty());
    ASSERT_TRUE(port.Close());
    api.calls.clear();
    EXPECT_TRUE(port.Close());
    EXPECT_THAT(api.calls, IsEmpty());
}

TEST_F(ComPortTest, DevicePathIsThePrefixAndThePortName) {
    port.SetPort("COM12");
    ASSERT_TRUE(port.Open());
    EXPECT_EQ(api.calls.front(), "CreateFile \\\\.\\COM12");
}

// An empty name is not refused beforehand; the system's own not-found error produces the message.
// The trace ends at CreateFile, so nothing is configured on the failed handle.
TEST_F(ComPortTest, EmptyPortOpensTheBarePrefixAndFailsAsMissing) {
    port.SetPort("");
    api.fail = {"CreateFile"};
    api.lastError = ERROR_FILE_NOT_FOUND;
    EXPECT_EQ(Raised([&] { port.Open(); }), msg::kNoPort);
    EXPECT_THAT(api.calls, ElementsAre("CreateFile \\\\.\\"));
    EXPECT_FALSE(port.Connected());
}

// One way for an open to fail: the call that fails, the error code the system reports then, the
// message expected, and the complete trace up to the point where the port gives up.
struct OpenFailure {
    const char* name;
    std::string failingCall;
    uint32_t lastError;
    const char* message;
    Trace trace;
};

class ComPortOpenFailure : public ComPortTest, public ::testing::WithParamInterface<OpenFailure> {};

TEST_P(ComPortOpenFailure, RaisesLeavesThePortClosedAndTheNextOpenStartsAfresh) {
    const OpenFailure& c = GetParam();
    api.fail = {c.failingCall};
    api.lastError = c.lastError;
    EXPECT_EQ(Raised([&] { port.Open(); }), c.message);
    EXPECT_EQ(api.calls, c.trace);
    EXPECT_FALSE(port.Connected());

    // With the failure lifted, the same port object has to open with the full trace, which shows
    // that the failed attempt left no state behind.
    api.fail.clear();
    api.calls.clear();
    EXPECT_TRUE(port.Open());
    EXPECT_EQ(api.calls, kOpenTrace);
}

const std::string kCreate = "CreateFile \\\\.\\COM2";
const std::string kSetup = "SetupComm 2048 2048";

// CloseHandle ends a trace only where CreateFile had succeeded, so no row closes an invalid
// handle. The last error matters for CreateFile alone, where two codes have messages of their own;
// the later steps are told apart by the call that failed, so their rows carry 0.
INSTANTIATE_TEST_SUITE_P(
    EveryStep, ComPortOpenFailure,
    ::testing::Values(
        OpenFailure{"Missing", "CreateFile", ERROR_FILE_NOT_FOUND, msg::kNoPort, {kCreate}},
        OpenFailure{"Busy", "CreateFile", ERROR_ACCESS_DENIED, msg::kPortBusy, {kCreate}},
        // Any other open error surfaces through the buffer call on the invalid handle.
        OpenFailure{
            "OtherError", "CreateFile", ERROR_GEN_FAILURE, msg::kSetupComm, {kCreate, kSetup}},
        OpenFailure{"SetupComm", "SetupComm", 0, msg::kSetupComm, {kCreate, kSetup, "CloseHandle"}},
        OpenFailure{"SetCommState",
                    "SetCommState",
                    0,
                    msg::kSetCommState,
                    {kCreate, kSetup, "SetCommState", "CloseHandle"}},
        OpenFailure{"SetCommTimeouts",
                    "SetCommTimeouts",
                    0,
                    msg::kSetCommTimeouts,
                    {kCreate, kSetup, "SetCommState", "SetCommTimeouts", "CloseHandle"}}),
    [](const auto& info) { return std::string(info.param.name); });

// This error is neither not-found nor access-denied, so the open goes on to the buffer call and
// fails there. The port must not be left with a handle that looks usable.
TEST_F(ComPortTest, OpenFailingWithAnOtherErrorKeepsTheInvalidHandle) {
    api.fail = {"CreateFile"};
    api.lastError = ERROR_GEN_FAILURE;
    EXPECT_THROW(port.Open(), EComPort);
    EXPECT_EQ(port.PortHandle(), INVALID_HANDLE_VALUE);
}

// Entries name a call alone, which fails it for all arguments, or a call with its argument, which
// fails just that step: "PurgeComm" covers both purges, "PurgeComm 3" the abort.
struct CloseFailure {
    const char* name;
    std::set<std::string> failingCalls;
    const char* message;  // the one raised, nullptr when the failure is ignored
};

class ComPortCloseFailure : public ComPortTest,
                            public ::testing::WithParamInterface<CloseFailure> {};

// Whatever fails, every step is tried, the handle is given back, and only then is the first
// failure raised, once.
TEST_P(ComPortCloseFailure, TriesEveryStepEndsClosedAndRaisesTheFirstFailure) {
    const CloseFailure& c = GetParam();
    OpenQuietly();
    api.fail = c.failingCalls;
    if (c.message)
        EXPECT_EQ(Raised([&] { port.Close(); }), c.message);
    else
        EXPECT_TRUE(port.Close());
    EXPECT_EQ(api.calls, kCloseTrace);
    // The handle is forgotten only after the last step: even behind a failed step, the calls still
    // get the real one.
    EXPECT_THAT(api.handles, Each(TFakeCommApi::kHandle));
    EXPECT_FALSE(port.Connected());
    // Holds even when CloseHandle itself failed: the port gives the handle up and does not try it
    // again.
    EXPECT_EQ(port.PortHandle(), INVALID_HANDLE_VALUE);

    // Nothing is left to close, and the next open starts afresh.
    api.fail.clear();
    api.calls.clear();
    EXPECT_TRUE(port.Close());
    EXPECT_THAT(api.calls, IsEmpty());
    EXPECT_TRUE(port.Open());
    EXPECT_EQ(api.calls, kOpenTrace);
}

// The line and abort steps raise; the clearing purge and CloseHandle are ignored when they fail
// alone. In PurgeAfterLines, CLRDTR succeeds, CLRRTS fails and is remembered, and the purge
// failures after it do not replace its message.
INSTANTIATE_TEST_SUITE_P(
    EveryStep, ComPortCloseFailure,
    ::testing::Values(
        CloseFailure{"ClearDtr", {"EscapeCommFunction CLRDTR"}, msg::kEscapeCommFunction},
        CloseFailure{"ClearRts", {"EscapeCommFunction CLRRTS"}, msg::kEscapeCommFunction},
        CloseFailure{"PurgeAbort", {"PurgeComm 3"}, msg::kPurgeComm},
        CloseFailure{"PurgeClear", {"PurgeComm 12"}, nullptr},
        CloseFailure{"CloseHandle", {"CloseHandle"}, nullptr},
        // An adapter that has gone, or has no modem control: every step fails.
        CloseFailure{"Everything",
                     {"EscapeCommFunction", "PurgeComm", "CloseHandle"},
                     msg::kEscapeCommFunction},
        CloseFailure{"PurgeAfterLines",
                     {"EscapeCommFunction CLRRTS", "PurgeComm"},
                     msg::kEscapeCommFunction},
        CloseFailure{"OnlyLaterSteps", {"PurgeComm", "CloseHandle"}, msg::kPurgeComm}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ComPortTest, LinesMapOntoTheirEscapeCodes) {
    OpenQuietly();
    port.SetRTS(true);
    port.SetRTS(false);
    port.SetDTR(true);
    port.SetDTR(false);
    EXPECT_THAT(api.calls, ElementsAre("EscapeCommFunction SETRTS", "EscapeCommFunction CLRRTS",
                                       "EscapeCommFunction SETDTR", "EscapeCommFunction CLRDTR"));
}

// A closed port raises the same message as a refused call, so a caller cannot mistake a line
// change that had no effect for one that worked. A refusal on an open port does not close it.
TEST_F(ComPortTest, LineChangesFailOnAClosedPortAndAfterAFailedCallStayOpen) {
    EXPECT_EQ(Raised([&] { port.SetRTS(true); }), msg::kEscapeCommFunction);
    EXPECT_EQ(Raised([&] { port.SetDTR(false); }), msg::kEscapeCommFunction);
    OpenQuietly();
    api.fail = {"EscapeCommFunction SETDTR"};
    EXPECT_EQ(Raised([&] { port.SetDTR(true); }), msg::kEscapeCommFunction);
    EXPECT_TRUE(port.Connected());
}

// After a close, or an open undone by a failed setting, the old handle is never used again: on
// POSIX its number soon belongs to another file of the process.
TEST_F(ComPortTest, LineCallsAfterACloseNeverReachTheOldHandle) {
    // Loses the handle in both ways, first by a plain close, then by an open that fails after
    // CreateFile and has to undo itself.
    OpenQuietly();
    port.Close();
    api.fail = {"SetCommState"};
    EXPECT_EQ(Raised([&] { port.Open(); }), msg::kSetCommState);
    api.fail.clear();
    // The undone open used the real handle rightly, so its record is dropped before the line
    // calls.
    api.handles.clear();
    EXPECT_EQ(Raised([&] { port.SetRTS(true); }), msg::kEscapeCommFunction);
    EXPECT_EQ(Raised([&] { port.SetDTR(true); }), msg::kEscapeCommFunction);
    EXPECT_EQ(port.PortHandle(), INVALID_HANDLE_VALUE);
    // Accepts either behaviour: no call at all, or a call made with the invalid handle.
    for (TCommHandle h : api.handles) EXPECT_NE(h, TFakeCommApi::kHandle);
}

TEST(ComPortLifetime, DestructorClosesAnOpenPortAndSwallowsAFailure) {
    TFakeCommApi api;
    {
        // The inner scope ends the port's life before the trace is checked, while the fake lives
        // on to hold it.
        TBComPort port(api);
        port.Open();
        api.calls.clear();
    }
    EXPECT_EQ(api.calls, kCloseTrace);

    api.calls.clear();
    // CLRDTR is not part of opening, so the failure first strikes in the destructor. An exception
    // that left the destructor would end the whole process; the remaining close steps must still
    // run.
    api.fail = {"EscapeCommFunction CLRDTR"};
    EXPECT_NO_THROW({
        TBComPort port(api);
        port.Open();
        api.calls.clear();
    });
    EXPECT_EQ(api.calls, kCloseTrace);
}

// ---- Line settings ----

TEST_F(ComPortTest, DefaultControlBlock) {
    ASSERT_TRUE(port.Open());
    const TDCB& d = api.dcb;
    EXPECT_EQ(d.DCBlength, 28u);
    EXPECT_EQ(d.BaudRate, 9600u);
    // 0x1011 is binary mode (0x0001), DTR control enabled (0x0010) and RTS control enabled
    // (0x1000). No flow control bit is set, so the XON and XOFF characters below are filled in but
    // not acted on.
    EXPECT_EQ(d.Flags, 0x1011u);
    EXPECT_EQ(d.ByteSize, 8);
    EXPECT_EQ(d.Parity, 0);
    // The code 0 means one stop bit, not none.
    EXPECT_EQ(d.StopBits, 0);
    EXPECT_EQ(d.XonChar, 0x11);
    EXPECT_EQ(d.XoffChar, 0x13);
    EXPECT_EQ(d.XonLim, 0);
    EXPECT_EQ(d.XoffLim, 0);
    EXPECT_EQ(d.ErrorChar, 0);
    EXPECT_EQ(d.EofChar, 0);
    EXPECT_EQ(d.EvtChar, 0);
}

// The block's line control follows the lines the caller chose, so applying it never raises a
// line that is to stay down; the rest of the block stays as it is.
TEST_F(ComPortTest, LineControlOfTheBlockFollowsTheChosenLines) {
    struct Row {
        bool rts, dtr;
        uint32_t flags;
    };
    // RTS accounts for 0x1000 and DTR for 0x0010; binary mode, 0x0001, stays in every row. RTS
    // down with DTR up thus gives 0x1011 - 0x1000 = 0x0011. Each row has its own fake and port, so
    // no choice carries over to the next.
    for (const Row& r : {Row{true, true, 0x1011}, Row{false, true, 0x0011},
                         Row{true, false, 0x1001}, Row{false, false, 0x0001}}) {
        SCOPED_TRACE(std::to_string(r.rts) + std::to_string(r.dtr));
        TFakeCommApi a;
        TBComPort p(a);
        p.SetLineControl(r.rts, r.dtr);
        EXPECT_THAT(a.calls, IsEmpty());  // only stored while closed
        ASSERT_TRUE(p.Open());
        EXPECT_EQ(a.dcb.Flags, r.flags);
        EXPECT_EQ(a.dcb.BaudRate, 9600u);
        EXPECT_EQ(a.dcb.XonChar, 0x11);
        // A later apply (a new speed) keeps following them.
        p.SetBaudRate(br19200);
        EXPECT_EQ(a.dcb.Flags, r.flags);
    }
}

TEST_F(ComPortTest, LineControlChangedWhileOpenIsAppliedAtOnce) {
    OpenQuietly();
    // Both lines up is the default, so this changes nothing and must not reach the device.
    port.SetLineControl(true, true);
    EXPECT_THAT(api.calls, IsEmpty());
    port.SetLineControl(false, true);
    EXPECT_THAT(api.calls, ElementsAre("SetCommState"));
    EXPECT_EQ(api.dcb.Flags, 0x0011u);
}

TEST_F(ComPortTest, PresenceIsAskedOfAnOpenPortOnlyAndAFailureRaises) {
    // On a closed port the check returns quietly instead of raising, so it can be called without
    // asking first whether the port is open.
    port.CheckPresent();
    EXPECT_THAT(api.calls, IsEmpty());
    OpenQuietly();
    port.CheckPresent();
    EXPECT_THAT(api.calls, ElementsAre("GetCommModemStatus"));
    api.fail = {"GetCommModemStatus"};
    EXPECT_EQ(Raised([&] { port.CheckPresent(); }), msg::kGetCommModemStatus);
    EXPECT_TRUE(port.Connected());  // the caller decides what follows
}

// Any parity adds the parity flag 0x0002 to the default flags, 0x1011 + 0x0002 = 0x1013, and going
// back to none has to take it out again. The enum values serve directly as the block's parity
// codes.
TEST_F(ComPortTest, ParitySetsTheParityFlagAndPassesItsCode) {
    OpenQuietly();
    for (TParity p : {paOdd, paEven, paMark, paSpace}) {
        port.SetParity(p);
        EXPECT_EQ(api.dcb.Flags, 0x1013u) << int(p);
        EXPECT_EQ(api.dcb.Parity, p);
    }
    port.SetParity(paNone);
    EXPECT_EQ(api.dcb.Flags, 0x1011u);
}

// Checks both routes into the block: values stored before the open, and changes applied while
// open. The stop bit codes are not counts: 1 stands for one and a half, 2 for two.
TEST_F(ComPortTest, ByteSizeAndStopBitsReachTheBlock) {
    port.SetByteSize(bs5);
    port.SetStopBits(sb1_5);
    ASSERT_TRUE(port.Open());
    EXPECT_EQ(api.dcb.ByteSize, 5);
    EXPECT_EQ(api.dcb.StopBits, 1);
    port.SetByteSize(bs7);
    port.SetStopBits(sb2);
    EXPECT_EQ(api.dcb.ByteSize, 7);
    EXPECT_EQ(api.dcb.StopBits, 2);
}

TEST_F(ComPortTest, BaudRatesProgramTheirSpeed) {
    const std::pair<TBaudRate, uint32_t> cases[] = {{br110, 110},       {br14400, 14400},
                                                    {br56000, 56000},   {br57600, 57600},
                                                    {br128000, 128000}, {br256000, 256000}};
    OpenQuietly();
    for (const auto& [rate, bps] : cases) {
        port.SetBaudRate(rate);
        EXPECT_EQ(api.dcb.BaudRate, bps);
        // The public conversion has to agree with the speed that was programmed, since other code
        // can ask it for the number behind a rate.
        EXPECT_EQ(BaudRateValue(rate), bps);
    }
}

TEST_F(ComPortTest, TimeoutsReachTheSystemWithNegativesAsAllOnes) {
    ASSERT_TRUE(port.Open());
    // A reference to the fake's own structure, so the checks further down see what the setters
    // have applied since.
    const TCOMMTIMEOUTS& t = api.timeouts;
    // All ones here with both read totals at zero makes a read return at once with whatever has
    // already arrived.
    EXPECT_EQ(t.ReadIntervalTimeout, 0xFFFFFFFFu);
    EXPECT_EQ(t.ReadTotalTimeoutMultiplier, 0u);
    EXPECT_EQ(t.ReadTotalTimeoutConstant, 0u);
    EXPECT_EQ(t.WriteTotalTimeoutMultiplier, 100u);
    EXPECT_EQ(t.WriteTotalTimeoutConstant, 1000u);

    TComTimeouts& to = port.Timeouts();
    to.SetReadInterval(5);
    // A negative value becomes all ones whatever its size. A plain cast would turn -2 into
    // 0xFFFFFFFE, a long but finite time. INT32_MIN, which has no positive counterpart, goes the
    // same way.
    to.SetReadTotalMultiplier(-2);
    to.SetReadTotalConstant(INT32_MIN);
    to.SetWriteTotalMultiplier(-100);
    to.SetWriteTotalConstant(7);
    EXPECT_EQ(t.ReadIntervalTimeout, 5u);
    EXPECT_EQ(t.ReadTotalTimeoutMultiplier, 0xFFFFFFFFu);
    EXPECT_EQ(t.ReadTotalTimeoutConstant, 0xFFFFFFFFu);
    EXPECT_EQ(t.WriteTotalTimeoutMultiplier, 0xFFFFFFFFu);
    EXPECT_EQ(t.WriteTotalTimeoutConstant, 7u);
}

// Positive odd sizes go down to the even number below, so 1 becomes 0. A negative size is kept as
// given: -3 stays -3, where clearing the lowest bit would make it -4.
TEST_F(ComPortTest, BufferSizesAreStoredEven) {
    const std::pair<int32_t, int32_t> cases[] = {{2047, 2046}, {2048, 2048}, {1, 0},
                                                 {0, 0},       {-3, -3},     {4095, 4094}};
    for (const auto& [given, stored] : cases) {
        port.SetInBufSize(given);
        port.SetOutBufSize(given);
        EXPECT_EQ(port.InBufSize(), stored) << given;
        EXPECT_EQ(port.OutBufSize(), stored) << given;
    }
    port.SetInBufSize(1023);
    ASSERT_TRUE(port.Open());
    // Entry 1 is the buffer call, right after CreateFile. The input size is 1023 rounded down; the
    // output size is still 4094 from the last case of the loop.
    EXPECT_EQ(api.calls[1], "SetupComm 1022 4094");
}

// ---- Setters: stored while closed, re-applied at once while open ----

struct Setter {
    // One property under test. The two functions take the port as an argument so that the same row
    // can run on the fixture's port or on a fresh one.
    const char* name;
    std::function<void(TBComPort&)> change;
    std::function<void(TBComPort&)> same;  // assigns the current value
    // The single call, with its arguments, that a change must cause on an open port whose other
    // settings are at their defaults.
    std::string applies;
};

// The second function in each row assigns the default, so a changed default has to be followed
// here. The 513 for the output buffer shows that the size is made even before it is applied: the
// expected call carries 512.
const Setter kSetters[] = {
    {"BaudRate", [](TBComPort& p) { p.SetBaudRate(br19200); },
     [](TBComPort& p) { p.SetBaudRate(br9600); }, "SetCommState"},
    {"ByteSize", [](TBComPort& p) { p.SetByteSize(bs7); }, [](TBComPort& p) { p.SetByteSize(bs8); },
     "SetCommState"},
    {"Parity", [](TBComPort& p) { p.SetParity(paEven); }, [](TBComPort& p) { p.SetParity(paNone); },
     "SetCommState"},
    {"StopBits", [](TBComPort& p) { p.SetStopBits(sb2); }, [](TBComPort& p) { p.SetStopBits(sb1); },
     "SetCommState"},
    {"InBufSize", [](TBComPort& p) { p.SetInBufSize(512); },
     [](TBComPort& p) { p.SetInBufSize(2048); }, "SetupComm 512 2048"},
    {"OutBufSize", [](TBComPort& p) { p.SetOutBufSize(513); },
     [](TBComPort& p) { p.SetOutBufSize(2048); }, "SetupComm 2048 512"},
    {"ReadInterval", [](TBComPort& p) { p.Timeouts().SetReadInterval(10); },
     [](TBComPort& p) { p.Timeouts().SetReadInterval(-1); }, "SetCommTimeouts"},
    {"ReadTotalMultiplier", [](TBComPort& p) { p.Timeouts().SetReadTotalMultiplier(1); },
     [](TBComPort& p) { p.Timeouts().SetReadTotalMultiplier(0); }, "SetCommTimeouts"},
    {"ReadTotalConstant", [](TBComPort& p) { p.Timeouts().SetReadTotalConstant(1); },
     [](TBComPort& p) { p.Timeouts().SetReadTotalConstant(0); }, "SetCommTimeouts"},
    {"WriteTotalMultiplier", [](TBComPort& p) { p.Timeouts().SetWriteTotalMultiplier(1); },
     [](TBComPort& p) { p.Timeouts().SetWriteTotalMultiplier(100); }, "SetCommTimeouts"},
    {"WriteTotalConstant", [](TBComPort& p) { p.Timeouts().SetWriteTotalConstant(1); },
     [](TBComPort& p) { p.Timeouts().SetWriteTotalConstant(1000); }, "SetCommTimeouts"},
};

// All changes pile up on one port and reach the system together with the open. That is why both
// buffer sizes are 512 here, while the table's own calls show one size changed and the other at
// 2048.
TEST_F(ComPortTest, EverySetterOnlyStoresWhileClosed) {
    for (const Setter& s : kSetters) s.change(port);
    EXPECT_THAT(api.calls, IsEmpty());
    ASSERT_TRUE(port.Open());
    EXPECT_EQ(api.calls[1], "SetupComm 512 512");
    EXPECT_EQ(api.dcb.BaudRate, 19200u);
    EXPECT_EQ(api.dcb.ByteSize, 7);
    EXPECT_EQ(api.dcb.Parity, paEven);
    EXPECT_EQ(api.dcb.StopBits, sb2);
    EXPECT_EQ(api.timeouts.ReadIntervalTimeout, 10u);
    EXPECT_EQ(api.timeouts.WriteTotalTimeoutConstant, 1u);
}

TEST_F(ComPortTest, EverySetterReappliesAChangeWhileOpenAndIgnoresTheSameValue) {
    for (const Setter& s : kSetters) {
        // A fresh pair for each setter keeps the other settings at their defaults, which the
        // expected arguments rely on.
        TFakeCommApi fresh;
        TBComPort p(fresh);
        ASSERT_TRUE(p.Open());
        fresh.calls.clear();
        // Has to come before the change, since the default stops being the current value
        // afterwards.
        s.same(p);
        EXPECT_THAT(fresh.calls, IsEmpty()) << s.name;
        s.change(p);
        EXPECT_THAT(fresh.calls, ElementsAre(s.applies)) << s.name;
    }
}

TEST_F(ComPortTest, ChangingBaudRateWhileOpenReappliesTheWholeBlock) {
    OpenQuietly();
    port.SetBaudRate(br115200);
    EXPECT_EQ(api.dcb.BaudRate, 115200u);
    EXPECT_EQ(api.dcb.Flags, 0x1011u);  // DTR and RTS control enabled: both lines rise again
    EXPECT_EQ(api.dcb.XonChar, 0x11);
}

// The new rate is stored although the system refused it, so from here on the port's property can
// differ from what the device uses. The caller learns of it through the exception alone.
TEST_F(ComPortTest, AFailedReapplyRaisesKeepsTheValueAndThePortOpen) {
    OpenQuietly();
    api.fail = {"SetCommState"};
    EXPECT_EQ(Raised([&] { port.SetBaudRate(br4800); }), msg::kSetCommState);
    EXPECT_EQ(port.BaudRate(), br4800);
    EXPECT_TRUE(port.Connected());
}

// Even the name it already has is refused while open, unlike the other setters, which ignore an
// unchanged value. The refusal comes before any system call and leaves the name as it was.
TEST_F(ComPortTest, PortRefusesAnyAssignmentWhileOpen) {
    port.SetPort("COM5");
    EXPECT_EQ(port.Port(), "COM5");
    OpenQuietly();
    EXPECT_EQ(Raised([&] { port.SetPort("COM5"); }), msg::kPortOpen);
    EXPECT_EQ(Raised([&] { port.SetPort("COM6"); }), msg::kPortOpen);
    EXPECT_EQ(port.Port(), "COM5");
    EXPECT_THAT(api.calls, IsEmpty());
}

// Unlike the port name, assigning the current value is allowed while open; just a real change is
// refused, and the old method stays.
TEST_F(ComPortTest, SyncMethodRefusesOnlyAChangeWhileOpen) {
    port.SetSyncMethod(smNone);
    EXPECT_EQ(port.SyncMethod(), smNone);
    OpenQuietly();
    EXPECT_NO_THROW(port.SetSyncMethod(smNone));
    EXPECT_EQ(Raised([&] { port.SetSyncMethod(smThreadSync); }), msg::kPortOpen);
    EXPECT_EQ(port.SyncMethod(), smNone);
}

TEST_F(ComPortTest, AssigningTimeoutsCopiesAllFiveAndAppliesOnce) {
    TFakeCommApi otherApi;
    TBComPort other(otherApi);
    TComTimeouts& src = other.Timeouts();
    // Five different values, so that two fields mixed up in the copy would show.
    src.SetReadInterval(1);
    src.SetReadTotalMultiplier(2);
    src.SetReadTotalConstant(3);
    src.SetWriteTotalMultiplier(4);
    src.SetWriteTotalConstant(5);
    OpenQuietly();
    port.SetTimeouts(src);
    // One call for the whole set: the values are applied together, so the device does not pass
    // through half-copied timeouts.
    EXPECT_THAT(api.calls, ElementsAre("SetCommTimeouts"));
    const TCOMMTIMEOUTS& t = api.timeouts;
    EXPECT_EQ(t.ReadIntervalTimeout, 1u);
    EXPECT_EQ(t.ReadTotalTimeoutMultiplier, 2u);
    EXPECT_EQ(t.ReadTotalTimeoutConstant, 3u);
    EXPECT_EQ(t.WriteTotalTimeoutMultiplier, 4u);
    EXPECT_EQ(t.WriteTotalTimeoutConstant, 5u);
}

// The counterpart to SetTimeouts: a bare copy into the target, even when the target belongs to an
// open port. The port then reports 42 while the system has not been told.
TEST_F(ComPortTest, AssignToCopiesWithoutApplying) {
    TFakeCommApi otherApi;
    TBComPort other(otherApi);
    other.Timeouts().SetWriteTotalConstant(42);
    OpenQuietly();
    other.Timeouts().AssignTo(port.Timeouts());
    EXPECT_THAT(api.calls, IsEmpty());
    EXPECT_EQ(port.Timeouts().WriteTotalConstant(), 42);
}

}  // namespace
}  // namespace brelvia
