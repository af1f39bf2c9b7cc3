// The window's foot switch: what ptt.ini's FootSwitch= starts watching and what is said of a
// value it cannot use; the watch's changes key and release the window's port, and the keying
// first lets the watch stand aside; an unplugged switch port is said once.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/stationedit.h"
#include "core/language.h"
#include "tests/app/doubles.h"
#include "tests/support/fake_linewatch.h"
#include "tests/support/raised.h"

namespace brelvia::test {
namespace {

using File = std::map<std::string, std::string>;

struct FootRig : Doubles {
    explicit FootRig(File file, bool withWatch = true, bool watchesKeyingPort = true,
                     uint32_t microphones = 1)
        : watchGiven(withWatch) {
        watch.watchesKeyingPort = watchesKeyingPort;
        wave.devices = microphones;
        ports.SetPorts({"ttyUSB0", "ttyUSB1"});
        profile.exists = true;
        file.emplace("CommPort", "ttyUSB0");
        file.emplace("DTR", "1");
        file.emplace("RTS", "0");
        profile.values = file;
        start = Raised([&] { frm.FormCreate(); });
    }
    bool Keyed() const { return frm.Transmitting(); }
    // An event of the watch started last, or of the watch numbered `run`.
    std::string Event(TLineEvent e) { return Event(e, watch.runs); }
    std::string Event(TLineEvent e, unsigned run) {
        return Raised([&] { frm.FootSwitchEvent(e, run); });
    }
    // The "Station..." dialog's OK with the foot switch row set to `row`.
    std::string Apply(const TFootSwitchRow& row) {
        TStationForm form = StationFormOf(frm.view);
        form.footSwitch = row;
        return Raised([&] { frm.ApplyStation(form); });
    }
    bool watchGiven;
    TFakeLineWatch watch;
    Kinds kinds{*this};
    TfrmMain frm{TServices{comm, ports, wave, keys, profile, timer, kinds.List(), &guard, &sequence,
                           watchGiven ? &watch : nullptr}};
    std::string start;
};

TEST(WindowFootSwitch, WhatTheStartWatchesAndSays) {
    const struct {
        const char* name;
        const char* value;  // nullptr: no key
        bool withWatch;
        Trace watched;
        const char* said;  // a part of the start's report, "" for none
        const char* caption;
    } rows[] = {
        {"none", nullptr, true, {}, "", ""},
        {"another port",
         "ttyUSB1 CTS",
         true,
         {"Start ttyUSB1 CTS"},
         "",
         "Foot switch: ttyUSB1 CTS"},
        {"another port, powered",
         "ttyUSB1 -dsr power",
         true,
         {"Start ttyUSB1 -DSR power"},
         "",
         "Foot switch: ttyUSB1 -DSR power"},
        {"the keying port",
         "ttyUSB0 DCD",
         true,
         {"Start ttyUSB0 DCD keys"},
         "",
         "Foot switch: ttyUSB0 DCD"},
        {"the keying port is never powered",
         "ttyUSB0 DCD power",
         true,
         {"Start ttyUSB0 DCD power keys"},
         msg::kFootSwitchNoPower,
         "Foot switch: ttyUSB0 DCD power"},
        {"a value it cannot read", "ttyUSB1 RTS", true, {}, "FootSwitch=ttyUSB1 RTS", ""},
        {"a build without the watch", "ttyUSB1 CTS", false, {}, msg::kFootSwitchUnsupported, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        File file;
        if (r.value) file["FootSwitch"] = r.value;
        FootRig rig(file, r.withWatch);
        EXPECT_EQ(rig.watch.calls, r.watched);
        if (*r.said)
            EXPECT_NE(rig.start.find(r.said), std::string::npos) << rig.start;
        else
            EXPECT_EQ(rig.start, "");
        EXPECT_EQ(InLanguage(rig.frm.FootSwitchCaption(), TLanguage::English), r.caption);
    }
}

// Where a port opens for one handle at a time (Windows), a switch on a port that keys is said
// at the start and not watched, which would take the port from the keying; another port is
// watched as anywhere.
TEST(WindowFootSwitch, AWatchThatCannotShareTheKeyingPortSaysSoAndLeavesIt) {
    const struct {
        const char* value;
        Trace watched;
        const char* said;
        const char* caption;
    } rows[] = {
        {"ttyUSB0 CTS", {}, msg::kFootSwitchOnKeyingPort, ""},
        {"ttyUSB1 CTS", {"Start ttyUSB1 CTS"}, "", "Foot switch: ttyUSB1 CTS"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.value);
        FootRig rig(File{{"FootSwitch", r.value}}, true, false);
        EXPECT_EQ(rig.watch.calls, r.watched);
        EXPECT_EQ(rig.start, *r.said ? std::string(r.said) + "FootSwitch=" + r.value : "");
        EXPECT_EQ(InLanguage(rig.frm.FootSwitchCaption(), TLanguage::English), r.caption);
    }
}

// A start that finds no microphone says so, and still watches the switch and says its problems.
TEST(WindowFootSwitch, AStartWithoutAMicrophoneStillWatchesTheSwitch) {
    for (const char* value : {"ttyUSB1 CTS", "ttyUSB0 CTS power"}) {
        SCOPED_TRACE(value);
        FootRig rig(File{{"FootSwitch", value}}, true, true, 0);
        EXPECT_EQ(rig.watch.calls.size(), 1u);
        EXPECT_NE(rig.start.find(msg::kNoInputDevice), std::string::npos) << rig.start;
        EXPECT_EQ(rig.start.find(msg::kFootSwitchNoPower) != std::string::npos,
                  std::string(value).ends_with("power"))
            << rig.start;
    }
}

TEST(WindowFootSwitch, PressedKeysReleasedReleasesAndTheKeyingLetsTheWatchStandAside) {
    FootRig rig(File{{"FootSwitch", "ttyUSB0 CTS"}});
    rig.watch.calls.clear();
    EXPECT_EQ(rig.Event(TLineEvent::Pressed), "");
    EXPECT_TRUE(rig.Keyed());
    EXPECT_EQ(rig.watch.calls, Trace{"LetKeyingOpen"}) << "before the keying opens the port";
    EXPECT_EQ(rig.Event(TLineEvent::Released), "");
    EXPECT_FALSE(rig.Keyed());
}

TEST(WindowFootSwitch, AGonePortReleasesAndIsSaidOnceUntilItIsBack) {
    FootRig rig(File{{"FootSwitch", "ttyUSB1 CTS"}});
    rig.Event(TLineEvent::Pressed);
    ASSERT_TRUE(rig.Keyed());
    const unsigned before = rig.frm.view.trayMessageCount;
    rig.Event(TLineEvent::Gone);
    EXPECT_FALSE(rig.Keyed());
    EXPECT_EQ(rig.frm.view.trayMessageCount, before + 1);
    EXPECT_EQ(rig.frm.view.trayMessage, std::string(msg::kFootSwitchGone) + "ttyUSB1");
    rig.Event(TLineEvent::Gone);
    EXPECT_EQ(rig.frm.view.trayMessageCount, before + 1) << "said once";
    rig.Event(TLineEvent::Back);
    rig.Event(TLineEvent::Gone);
    EXPECT_EQ(rig.frm.view.trayMessageCount, before + 2) << "gone again after it was back";
}

// A switch changed in the dialog is watched at once: the old one's watch stops after the line
// it held keyed is released (never left keyed by a switch no longer watched), and the new one
// starts with the start's checks.
TEST(WindowFootSwitch, AChangeInTheDialogReleasesStopsAndWatchesTheNewSwitch) {
    const TFootSwitchRow none, dsr{"ttyUSB1", 1}, keying{"ttyUSB0", 0};
    const struct {
        const char* name;
        const char* before;  // FootSwitch= at the start, nullptr for none
        TFootSwitchRow row;
        bool watchesKeyingPort;
        Trace watched;
        const char* said;
        const char* caption;
        bool keyed;  // after the change
    } rows[] = {
        {"another line",
         "ttyUSB1 CTS",
         dsr,
         true,
         {"Stop", "Start ttyUSB1 DSR"},
         "",
         "Foot switch: ttyUSB1 DSR",
         false},
        {"none", "ttyUSB1 CTS", none, true, {"Stop"}, "", "", false},
        {"the keying port where it cannot be watched",
         "ttyUSB1 CTS",
         keying,
         false,
         {"Stop"},
         msg::kFootSwitchOnKeyingPort,
         "",
         false},
        {"unchanged", "ttyUSB1 DSR", dsr, true, {}, "", "Foot switch: ttyUSB1 DSR", true},
        {"a first one",
         nullptr,
         dsr,
         true,
         {"Start ttyUSB1 DSR"},
         "",
         "Foot switch: ttyUSB1 DSR",
         true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        File file;
        if (r.before) file["FootSwitch"] = r.before;
        FootRig rig(file, true, r.watchesKeyingPort);
        // Keyed by the switch, or by the button where there is no switch yet.
        if (r.before)
            rig.Event(TLineEvent::Pressed);
        else
            rig.frm.btnPTTUserClick();
        ASSERT_TRUE(rig.Keyed());
        rig.watch.calls.clear();
        const std::string said = rig.Apply(r.row);
        EXPECT_EQ(rig.watch.calls, r.watched);
        if (*r.said)
            EXPECT_NE(said.find(r.said), std::string::npos) << said;
        else
            EXPECT_EQ(said, "");
        EXPECT_EQ(InLanguage(rig.frm.FootSwitchCaption(), TLanguage::English), r.caption);
        EXPECT_EQ(rig.Keyed(), r.keyed);
    }
}

// The old switch's rule is done with: the new switch's release releases only what it keyed.
TEST(WindowFootSwitch, TheNewSwitchKeysAndReleasesAfterAChange) {
    FootRig rig(File{{"FootSwitch", "ttyUSB1 CTS"}});
    rig.Event(TLineEvent::Pressed);
    rig.Apply(TFootSwitchRow{"ttyUSB1", 1});
    ASSERT_FALSE(rig.Keyed());
    rig.Event(TLineEvent::Pressed);
    EXPECT_TRUE(rig.Keyed());
    rig.Event(TLineEvent::Released);
    EXPECT_FALSE(rig.Keyed());
}

// A press the old switch saw just before its watch was stopped is still on its way to the
// window after the change: it keys nothing, whatever it says.
TEST(WindowFootSwitch, AnEventOfTheSwitchBeforeAChangeKeysNothing) {
    FootRig rig(File{{"FootSwitch", "ttyUSB1 CTS"}});
    const unsigned before = rig.watch.runs;
    rig.Apply(TFootSwitchRow{"ttyUSB1", 1});
    for (TLineEvent e : {TLineEvent::Pressed, TLineEvent::Gone, TLineEvent::Back})
        rig.Event(e, before);
    EXPECT_FALSE(rig.Keyed());
    rig.Event(TLineEvent::Pressed);
    EXPECT_TRUE(rig.Keyed());
    rig.Event(TLineEvent::Released, before);
    EXPECT_TRUE(rig.Keyed());
}

TEST(WindowFootSwitch, WithVoxEnabledAPressDoesNothing) {
    FootRig rig(File{{"FootSwitch", "ttyUSB1 CTS"}});
    rig.frm.view.voxOn = true;
    rig.frm.cbEnabledVOXClick();
    rig.Event(TLineEvent::Pressed);
    EXPECT_FALSE(rig.Keyed());
}

}  // namespace
}  // namespace brelvia::test
