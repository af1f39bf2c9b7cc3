// The keying targets beside the serial ports, through the main window: the drop-down lists them,
// the toggle keys and releases whichever is chosen, the watch notices one that has gone, and the
// settings file keeps the operator's rigctld targets and GPIO pin.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/messages.h"
#include "tests/app/doubles.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_keyer.h"
#include "tests/support/raised.h"

namespace brelvia::test {
namespace {

using Strings = std::vector<std::string>;

class Targets : public ::testing::Test {
public:
    void SetUp() override {
        rig.hid.nodes = {{"hidraw3", 0x0d8c, 0x013c}, {"hidraw1", 0x046d, 0xc52b}};
        rig.profile.exists = true;
        rig.profile.values["Rigctld"] = "localhost:4532,radio:4533";
    }
    void Start(const std::string& port) {
        rig.profile.values["CommPort"] = port;
        frm.FormCreate();
    }
    TfrmMain& frm = rig.frm;
    TView& view = rig.frm.view;
    Rig rig;
};

TEST_F(Targets, TheListHoldsSerialPortsThenGpioThenRigctld) {
    rig.profile.values["CommPort"] = "rigctld:shack:4000";  // stored, though not in the list
    frm.FormCreate();
    EXPECT_EQ(view.ports, (Strings{"ttyUSB0", "ttyUSB1", "gpio:hidraw3", "rigctld:localhost:4532",
                                   "rigctld:radio:4533", "rigctld:shack:4000"}));
    EXPECT_EQ(view.portIds.size(), view.ports.size());
    EXPECT_EQ(view.PortName(), "rigctld:shack:4000");
    // The list is read again as it drops down: an interface unplugged since is gone from it.
    rig.hid.nodes.clear();
    frm.cbCommPort_ListDropDown();
    EXPECT_EQ(view.ports, (Strings{"ttyUSB0", "ttyUSB1", "rigctld:localhost:4532",
                                   "rigctld:radio:4533", "rigctld:shack:4000"}));
    EXPECT_EQ(view.PortName(), "rigctld:shack:4000");
}

TEST_F(Targets, AnOldSerialNameStillChoosesThatSerialPort) {
    Start("ttyUSB1");
    EXPECT_EQ(view.PortName(), "ttyUSB1");
    frm.btnPTTClick();
    EXPECT_EQ(rig.comm.calls.front(), "CreateFile \\\\.\\ttyUSB1");
    EXPECT_TRUE(rig.hid.calls.empty());
    EXPECT_TRUE(rig.net.calls.empty());
}

TEST_F(Targets, EachKindKeysAndReleasesThroughItsOwnService) {
    struct Case {
        const char* port;
        const char* pin;  // GpioPin in the file, "" for none
        Strings hid, net;
    };
    const Case cases[] = {
        {"gpio:hidraw3",
         "",
         {"Open hidraw3", "GetIds", "Write 00 00 04 04 00", "Write 00 00 00 04 00", "Close"},
         {}},
        {"gpio:hidraw3",
         "1",
         {"Open hidraw3", "GetIds", "Write 00 00 01 01 00", "Write 00 00 00 01 00", "Close"},
         {}},
        {"rigctld:radio:4533",
         "",
         {},
         {"Connect radio:4533 1000", "Send T 1", "Send T 0", "Close"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.port) + " pin " + c.pin);
        Rig r;
        r.hid.nodes = {{"hidraw3", 0x0d8c, 0x013c}};
        r.profile.exists = true;
        r.profile.values = {{"CommPort", c.port}, {"Rigctld", "radio:4533"}};
        if (*c.pin) r.profile.values["GpioPin"] = c.pin;
        r.frm.FormCreate();
        ASSERT_EQ(r.frm.view.PortName(), c.port);
        r.frm.btnPTTClick();
        EXPECT_TRUE(r.frm.Transmitting());
        EXPECT_EQ(r.frm.view.pttCaption, kCaptionKeyed);
        r.frm.btnPTTClick();
        EXPECT_FALSE(r.frm.Transmitting());
        EXPECT_EQ(r.hid.calls, c.hid);
        EXPECT_EQ(r.net.calls, c.net);
        EXPECT_TRUE(r.comm.calls.empty());
    }
}

// Every way a GPIO or rigctld keying ends tells the guard; a serial port is never its business
// (the kernel drops its lines whatever becomes of the program).
TEST_F(Targets, TheReleaseGuardHearsOfEveryGpioAndRigctldKeyingAndItsEnd) {
    struct Case {
        const char* port;
        const char* label;  // "" for none
    };
    const Case cases[] = {
        {"gpio:hidraw3", "GPIO 3 of /dev/hidraw3"},
        {"rigctld:radio:4533", "rigctld radio:4533"},
        {"ttyUSB0", ""},
    };
    using TEnd = std::function<void(TfrmMain&)>;
    const std::pair<const char*, TEnd> ends[] = {
        {"the toggle", [](TfrmMain& f) { f.btnPTTClick(); }},
        {"the close", [](TfrmMain& f) { f.FormClose(); }},
        {"the session's end", [](TfrmMain& f) { f.SessionEnd(); }},
    };
    for (const Case& c : cases) {
        for (const auto& [how, end] : ends) {
            SCOPED_TRACE(std::string(c.port) + ", " + how);
            Rig r;
            r.hid.nodes = {{"hidraw3", 0x0d8c, 0x013c}};
            r.profile.exists = true;
            r.profile.values = {{"CommPort", c.port}, {"Rigctld", "radio:4533"}};
            r.frm.FormCreate();
            r.frm.btnPTTClick();
            ASSERT_TRUE(r.frm.Transmitting());
            end(r.frm);
            const std::string label = c.label;
            const Strings told =
                label.empty() ? Strings{} : Strings{"Keying " + label, "Released " + label};
            EXPECT_EQ(r.guard.calls, told);
        }
    }
}

// The watch runs while a GPIO pin or a rig is keyed and asks the release guard at each tick;
// a guard that cannot be started again is the watch's report, and leaves the line keyed.
TEST_F(Targets, TheWatchAsksTheReleaseGuardAtEachTickWhileKeyed) {
    const std::string unguarded = std::string(msg::kGuardUnavailable) + "rigctld radio:4533";
    for (const char* port : {"gpio:hidraw3", "rigctld:radio:4533"}) {
        SCOPED_TRACE(port);
        Rig r;
        r.hid.nodes = {{"hidraw3", 0x0d8c, 0x013c}};
        r.profile.exists = true;
        r.profile.values = {{"CommPort", port}, {"Rigctld", "radio:4533"}};
        r.frm.FormCreate();
        r.frm.btnPTTClick();
        ASSERT_TRUE(r.frm.Transmitting());
        ASSERT_TRUE(r.frm.WatchNeeded());
        const int before = r.guard.checks;
        r.frm.WatchTick();
        r.frm.WatchTick();
        EXPECT_EQ(r.guard.checks, before + 2);
        r.guard.unguarded = unguarded;
        EXPECT_EQ(Raised([&] { r.frm.WatchTick(); }), unguarded);
        EXPECT_TRUE(r.frm.Transmitting());
        EXPECT_EQ(r.frm.view.pttCaption, kCaptionKeyed);
        EXPECT_EQ(r.guard.calls.size(), 1u);  // the keying only: nothing released
    }
}

TEST_F(Targets, AFailedKeyingIsReportedAndShowsReleased) {
    Start("rigctld:localhost:4532");
    rig.net.refuseConnects = 1;
    EXPECT_EQ(Raised([&] { frm.btnPTTClick(); }), "Нет связи с rigctld: localhost:4532");
    EXPECT_FALSE(frm.Transmitting());
    EXPECT_EQ(view.pttCaption, kCaptionReleased);
    // The next press starts afresh.
    frm.btnPTTClick();
    EXPECT_TRUE(frm.Transmitting());
}

// A target gone while keyed is noticed at the next tick, with one report. A GPIO pin goes with
// its interface, and a rigctld link that comes back at once takes the release: both show
// Released. A rigctld out of reach holds PTT for its rig, which may go on transmitting: the window
// shows it keyed, and the watch tries the release quietly at each tick until the rig says it
// stopped. Never a keying again without a press.
TEST_F(Targets, ATargetGoneWhileKeyedIsReleasedAtTheNextTickWithOneReport) {
    struct Case {
        const char* what;
        const char* port;
        std::function<void(Rig&)> unplug;
        const char* message;
        bool mayTransmit;
    };
    const Case cases[] = {
        {"GPIO interface unplugged", "gpio:hidraw3",
         [](Rig& r) { r.hid.idsError = r.hid.writeError = THidError::Gone; },
         "Интерфейс GPIO отключён: hidraw3", false},
        {"rigctld link dropped, rigctld there", "rigctld:radio:4533",
         [](Rig& r) { r.net.lost = true; }, "Связь с rigctld потеряна: radio:4533", false},
        {"rigctld link dropped, rigctld out of reach", "rigctld:radio:4533",
         [](Rig& r) {
             r.net.lost = true;
             r.net.refuseConnects = 3;
         },
         "Связь с rigctld потеряна: radio:4533", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig r;
        r.hid.nodes = {{"hidraw3", 0x0d8c, 0x013c}};
        r.profile.exists = true;
        r.profile.values = {{"CommPort", c.port}, {"Rigctld", "radio:4533"}};
        r.frm.FormCreate();
        r.frm.btnPTTClick();
        ASSERT_TRUE(r.frm.Transmitting());
        c.unplug(r);
        EXPECT_EQ(Raised([&] { r.frm.WatchTick(); }), c.message);
        EXPECT_EQ(r.frm.Transmitting(), c.mayTransmit);
        EXPECT_EQ(r.frm.view.trayImage, c.mayTransmit ? 1 : 0);
        EXPECT_EQ(r.hid.openHandles, 0);
        EXPECT_EQ(r.net.openSockets, 0);
        // Reported once: the next ticks have nothing to watch, or try the release quietly.
        EXPECT_EQ(Raised([&] { r.frm.WatchTick(); }), "");
        EXPECT_EQ(r.frm.WatchNeeded(), c.mayTransmit);
        if (!c.mayTransmit) continue;
        EXPECT_EQ(Raised([&] { r.frm.WatchTick(); }), "");
        EXPECT_TRUE(r.frm.Transmitting());
        // rigctld back: the release is taken, and the rig itself says it stopped.
        r.net.answers = {"RPRT 0", "0"};
        EXPECT_EQ(Raised([&] { r.frm.WatchTick(); }), "");
        EXPECT_FALSE(r.frm.Transmitting());
        EXPECT_EQ(r.frm.view.pttCaption, kCaptionReleased);
        EXPECT_FALSE(r.frm.WatchNeeded());
        EXPECT_EQ(r.net.Sent(), (Strings{"T 1", "T 0", "T 0", "t"}));
    }
}

// Where the program has no unit for a kind of target (a build without it), a press on a target
// of that kind reports it: its name never reaches the serial port, nor any other kind.
TEST(TargetKinds, ATargetOfAKindTheProgramLacksIsReportedNeverOpenedAsAPort) {
    for (const char* name : {"gpio:hidraw3", "rigctld:localhost:4532"}) {
        SCOPED_TRACE(name);
        Doubles d;
        d.ports.SetPorts({"ttyUSB0"});
        d.hid.nodes = {{"hidraw3", 0x0d8c, 0x013c}};
        d.profile.exists = true;
        d.profile.values = {{"CommPort", name}, {"Rigctld", "localhost:4532"}};
        TfrmMain frm{TServices{d.comm, d.ports, d.wave, d.keys, d.profile, d.timer}};
        frm.FormCreate();
        if (frm.view.FindPort(name) < 0) frm.view.AddTarget(name);  // as a drop-down pick
        frm.view.portIndex = frm.view.FindPort(name);
        EXPECT_EQ(Raised([&] { frm.btnPTTClick(); }),
                  std::string("Такой вид цели здесь не поддерживается: ") + name);
        EXPECT_FALSE(frm.Transmitting());
        EXPECT_TRUE(d.comm.calls.empty());
        EXPECT_TRUE(d.hid.calls.empty());
        EXPECT_TRUE(d.net.calls.empty());
    }
}

// A kind of target of its own unit, handed in with the others: listed after them, keyed and
// released by its own keyer, watched like every target, and never sent to the serial port.
class TTestKind : public ITargetKind {
public:
    bool Names(const std::string& name) const override { return name.rfind("test:", 0) == 0; }
    TTarget Parse(const std::string& name) const override {
        TTarget t;
        t.kind = TTargetKind::Other;
        t.device = name.substr(5);
        return t;
    }
    void List(const std::vector<std::string>&, std::vector<std::string>& items) override {
        items.push_back("test:one");
    }
    IKeyer& Keyer() override { return keyer; }
    std::unique_ptr<IKeyer> NewKeyer() override { return std::make_unique<TFakeKeyer>(); }
    TFakeKeyer keyer;
};

TEST(TargetKinds, AKindOfItsOwnUnitIsListedKeyedAndWatchedThroughItsOwnKeyer) {
    Doubles d;
    d.ports.SetPorts({"ttyUSB0"});
    d.profile.exists = true;
    d.profile.values = {{"CommPort", "test:one"}};
    TTestKind kind;
    TfrmMain frm{TServices{d.comm, d.ports, d.wave, d.keys, d.profile, d.timer, {&kind}}};
    frm.FormCreate();
    EXPECT_EQ(frm.view.ports, (Strings{"ttyUSB0", "test:one"}));
    EXPECT_EQ(frm.view.PortName(), "test:one");
    frm.btnPTTClick();
    EXPECT_TRUE(frm.Transmitting());
    kind.keyer.gone = true;
    EXPECT_EQ(Raised([&] { frm.WatchTick(); }), "target gone");
    EXPECT_FALSE(frm.Transmitting());
    EXPECT_EQ(kind.keyer.calls, (Strings{"Key one", "CheckPresent", "Release"}));
    EXPECT_TRUE(d.comm.calls.empty());
}

TEST_F(Targets, TheRigIsReleasedWhenTheProgramEnds) {
    for (bool sessionEnd : {false, true}) {
        SCOPED_TRACE(sessionEnd ? "session end" : "Close");
        Rig r;
        r.profile.exists = true;
        r.profile.values = {{"CommPort", "rigctld:localhost:4532"}};
        r.frm.FormCreate();
        r.frm.btnPTTClick();
        if (sessionEnd)
            r.frm.SessionEnd();
        else
            r.frm.FormClose();
        EXPECT_EQ(r.net.Sent(), (Strings{"T 1", "T 0"}));
        EXPECT_EQ(r.net.openSockets, 0);
    }
}

// A release the rig refused, or rigctld did not answer, leaves a rig that may still transmit:
// the window goes on showing "On AIR" and the red tray picture, the failure is said once, the
// watch tries again at each tick until the rig says it stopped, and a close is abandoned once,
// never twice in a row.
TEST_F(Targets, AReleaseTheRigDidNotConfirmKeepsOnAirUntilItDoes) {
    TFakeClock clock;
    frm.SetClock(clock);
    Start("rigctld:localhost:4532");
    frm.btnPTTClick();
    ASSERT_TRUE(frm.Transmitting());
    rig.net.answers = {"RPRT -1"};
    EXPECT_EQ(Raised([&] { frm.btnPTTClick(); }),
              "rigctld отказал в команде PTT: localhost:4532, RPRT -1");
    const auto shownKeyed = [&] {
        return frm.Transmitting() && view.pttCaption == kCaptionKeyed &&
               view.indicatorColor == TColor::clLime && view.trayImage == 1;
    };
    EXPECT_TRUE(shownKeyed());
    EXPECT_TRUE(frm.WatchNeeded());

    // The next tick tries again; the rig refuses again, quietly.
    rig.net.calls.clear();
    clock.now += 150;
    rig.net.answers = {"RPRT -1"};
    EXPECT_EQ(Raised([&] { frm.WatchTick(); }), "");
    EXPECT_EQ(rig.net.Sent(), (Strings{"T 0"}));
    EXPECT_TRUE(shownKeyed());

    // The first close is abandoned with the report; the second ends all the same.
    rig.net.answers = {"RPRT -1"};
    EXPECT_NE(Raised([&] { frm.FormClose(); }), "");
    EXPECT_TRUE(shownKeyed());
    rig.net.answers = {"RPRT -1"};
    EXPECT_EQ(Raised([&] { frm.FormClose(); }), "");
    EXPECT_TRUE(rig.guard.Count("Released") == 0);
}

TEST_F(Targets, AnUnconfirmedReleaseShowsReleasedOnceTheRigSaysItStopped) {
    TFakeClock clock;
    frm.SetClock(clock);
    Start("rigctld:localhost:4532");
    frm.btnPTTClick();
    rig.net.answers = {"", ""};  // no answer, on the kept connection and on a new one
    EXPECT_EQ(Raised([&] { frm.btnPTTClick(); }), "Связь с rigctld потеряна: localhost:4532");
    EXPECT_TRUE(frm.Transmitting());
    clock.now += 150;
    rig.net.answers = {"RPRT 0", "0"};
    EXPECT_EQ(Raised([&] { frm.WatchTick(); }), "");
    EXPECT_FALSE(frm.Transmitting());
    EXPECT_EQ(view.pttCaption, kCaptionReleased);
    EXPECT_EQ(view.trayImage, 0);
    EXPECT_EQ(rig.net.openSockets, 0);
    EXPECT_FALSE(frm.WatchNeeded());
    EXPECT_EQ(rig.net.Sent().back(), "t");
}

TEST_F(Targets, TheOperatorAddsARigctldTargetWhichIsChosenAndSaved) {
    Start("ttyUSB0");
    frm.AddRigctldTarget("shack:4540");
    EXPECT_EQ(view.PortName(), "rigctld:shack:4540");
    frm.AddRigctldTarget("");  // the defaults: already listed, chosen again
    EXPECT_EQ(view.PortName(), "rigctld:localhost:4532");
    EXPECT_EQ(Raised([&] { frm.AddRigctldTarget("shack:port"); }),
              "Неверный адрес rigctld: shack:port");
    frm.FormClose();
    EXPECT_EQ(rig.profile.values["Rigctld"], "localhost:4532,radio:4533,shack:4540");
    EXPECT_EQ(rig.profile.values["CommPort"], "rigctld:localhost:4532");
}

TEST_F(Targets, AddingWhileKeyedKeepsTheKeyedTargetChosen) {
    Start("ttyUSB0");
    frm.btnPTTClick();
    frm.AddRigctldTarget("shack:4540");
    EXPECT_EQ(view.PortName(), "ttyUSB0");
    EXPECT_EQ(view.ports.back(), "rigctld:shack:4540");
}

TEST(TargetSettings, NewKeysAreWrittenOnlyWhereTheOperatorUsesThem) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> file;
        const char* rigctld;  // nullptr: not written
        const char* pin;
    };
    const Case cases[] = {
        {"an older file", {{"CommPort", "ttyUSB1"}}, nullptr, nullptr},
        {"with both keys", {{"Rigctld", "a:1"}, {"GpioPin", "4"}}, "a:1", "4"},
        {"a pin out of range, kept as written", {{"GpioPin", "12"}}, nullptr, "12"},
        {"a stored rigctld port alone", {{"CommPort", "rigctld:b:2"}}, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig r;
        r.profile.exists = true;
        r.profile.values = c.file;
        r.frm.FormCreate();
        r.profile.values.clear();
        r.frm.FormClose();
        const auto value = [&r](const char* key) {
            const auto it = r.profile.values.find(key);
            return it == r.profile.values.end() ? std::string("<none>") : it->second;
        };
        EXPECT_EQ(value("Rigctld"), c.rigctld ? c.rigctld : "<none>");
        EXPECT_EQ(value("GpioPin"), c.pin ? c.pin : "<none>");
    }
}

}  // namespace
}  // namespace brelvia::test
