// The port the operator chose: kept while its adapter is away, followed when the list is read
// again as the drop-down opens, and saved by its stable name.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/messages.h"
#include "tests/app/doubles.h"
#include "tests/support/raised.h"

namespace brelvia::test {
namespace {

// Two stable names, so a test can move an adapter to another kernel name or put a different one in
// its place.
const std::string kRadio = "/dev/serial/by-id/usb-FTDI_FT232R_A1B2C3-if00-port0";
const std::string kOther = "/dev/serial/by-id/usb-Prolific_PL2303_0042-if00-port0";

// What the next press opens first, "" when nothing.
std::string PressOpens(Rig& r) {
    r.comm.calls.clear();
    r.frm.btnPTTClick();
    return r.comm.calls.empty() ? "" : r.comm.calls.front();
}

class PortChoice : public ::testing::Test {
public:
    // Starts with `names` listed and `stored` in the file; returns what the selector shows.
    std::string Start(const std::vector<std::string>& names, const std::string& stored) {
        // The listing and the profile must be ready before FormCreate, which reads both. `exists`
        // marks the file as present; without it the form behaves as on a first run.
        rig.ports.SetPorts(names);
        rig.profile.exists = true;
        rig.profile.values["CommPort"] = stored;
        rig.frm.FormCreate();
        return view.PortName();
    }
    // Closing the form is what writes the profile, so this belongs at the end of a test.
    std::string Saved() {
        rig.frm.FormClose();
        return rig.profile.values["CommPort"];
    }
    // Sets the row first and then reports the change, as the selector would. The handler runs even
    // if the row is the one already shown.
    void Pick(int row) {
        view.portIndex = row;
        rig.frm.cbCommPort_ListChange();
    }
    // Changing the ports alone does not touch the view; the form reads the list again only when
    // the drop-down opens.
    void Replug(const std::vector<std::string>& names) {
        rig.ports.SetPorts(names);
        rig.frm.cbCommPort_ListDropDown();
    }

    Rig rig;
    // Refers into `rig`, so it must be declared after it: members are initialised in order of
    // declaration.
    TView& view = rig.frm.view;
};

TEST_F(PortChoice, StoredPortNotListedIsKeptUnlessTheOperatorPicksAnother) {
    EXPECT_EQ(Start({"ttyUSB0", "ttyUSB1"}, "ttyUSB7"), "");  // never another port in its place
    EXPECT_EQ(Saved(), "ttyUSB7");
}

// With no port chosen, whatever presses the toggle opens nothing and is told so; the port the
// operator then picks keys. Stored ports that are absent or that this machine cannot key alike.
TEST_F(PortChoice, APressWithNoPortChosenKeysNothingUntilTheOperatorPicksOne) {
    for (const char* stored : {"ttyUSB7", "rigctld:shack:99999", "gpio:hidraw9"}) {
        SCOPED_TRACE(stored);
        Rig r;
        r.ports.SetPorts({"ttyUSB0", "ttyUSB1"});
        r.profile.exists = true;
        r.profile.values["CommPort"] = stored;
        r.frm.FormCreate();
        ASSERT_EQ(r.frm.view.PortName(), "");
        for (const auto& press : std::vector<std::function<void()>>{
                 [&] { r.frm.btnPTTUserClick(); }, [&] { r.frm.btnPTTClick(); }}) {
            try {
                press();
                ADD_FAILURE() << "nothing raised";
            } catch (const EComPort& e) {
                EXPECT_STREQ(e.what(), msg::kNoPortChosen);
            }
        }
        EXPECT_FALSE(r.frm.Transmitting());
        EXPECT_EQ(r.frm.view.pttCaption, kCaptionReleased);
        EXPECT_TRUE(r.comm.calls.empty());
        EXPECT_TRUE(r.hid.calls.empty());
        EXPECT_TRUE(r.net.calls.empty());

        r.frm.view.portIndex = 1;
        r.frm.cbCommPort_ListChange();
        EXPECT_EQ(PressOpens(r), "CreateFile \\\\.\\ttyUSB1");
        EXPECT_TRUE(r.frm.Transmitting());
        r.frm.btnPTTClick();
        r.frm.FormClose();
        EXPECT_EQ(r.profile.values["CommPort"], "ttyUSB1");
    }
}

// Only a stored port that names something absent leaves the choice open: without one there is
// nothing to keep, and the program chooses as a first run does.
TEST_F(PortChoice, WithoutAStoredPortTheFirstListedPortIsChosenAndKeys) {
    struct Case {
        const char* name;
        bool exists;
        std::map<std::string, std::string> values;
    };
    const Case cases[] = {
        {"first run", false, {}},
        {"empty file", true, {}},
        {"CommPort empty", true, {{"CommPort", ""}}},
        {"other keys only", true, {{"RTS", "1"}, {"HotKey", "20"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        r.profile.exists = c.exists;
        r.profile.values = c.values;
        r.frm.FormCreate();
        EXPECT_EQ(r.frm.view.PortName(), "ttyUSB0");
        EXPECT_EQ(PressOpens(r), "CreateFile \\\\.\\ttyUSB0");
        EXPECT_TRUE(r.frm.Transmitting());
        r.frm.btnPTTClick();
        r.frm.FormClose();
        EXPECT_EQ(r.profile.values["CommPort"], "ttyUSB0");
    }
}

TEST_F(PortChoice, PickingAPortEvenTheShownOneReplacesTheKeptOne) {
    Start({"ttyUSB0", "ttyUSB1"}, "ttyUSB7");
    Pick(0);
    EXPECT_EQ(Saved(), "ttyUSB0");
}

// An empty list gives row -1, and closing in that state must not overwrite the stored port.
TEST_F(PortChoice, NoPortListedKeepsTheStoredOne) {
    EXPECT_EQ(Start({}, "ttyUSB0"), "");
    EXPECT_EQ(view.portIndex, -1);
    EXPECT_EQ(Saved(), "ttyUSB0");
}

// The profile here holds a kernel name and is saved back under the stable one. `ports` and
// `portIds` run in parallel, row by row.
TEST_F(PortChoice, ItemsStayKernelNamesAndCarryTheirStableNames) {
    rig.ports.stable = {{"ttyUSB1", kRadio}};
    Start({"ttyUSB0", "ttyUSB1"}, "ttyUSB1");
    EXPECT_EQ(view.ports, (std::vector<std::string>{"ttyUSB0", "ttyUSB1"}));
    EXPECT_EQ(view.portIds, (std::vector<std::string>{"", kRadio}));
    EXPECT_EQ(view.PortName(), "ttyUSB1");
    EXPECT_EQ(Saved(), kRadio);
}

TEST_F(PortChoice, DropDownShowsAdaptersPluggedInAndOutSinceAndKeepsTheSelection) {
    Start({"ttyUSB0", "ttyUSB1"}, "ttyUSB1");
    // ttyUSB1 moves from row 1 to row 2, and then to row 0 when it is the only one left. The
    // selection has to be found again by name, since a kept row number would point at another
    // port.
    Replug({"ttyACM0", "ttyUSB0", "ttyUSB1"});
    EXPECT_EQ(view.ports, (std::vector<std::string>{"ttyACM0", "ttyUSB0", "ttyUSB1"}));
    EXPECT_EQ(view.PortName(), "ttyUSB1");
    Replug({"ttyUSB1"});
    EXPECT_EQ(view.PortName(), "ttyUSB1");
    EXPECT_EQ(Saved(), "ttyUSB1");
}

TEST_F(PortChoice, SelectionFollowsItsAdapterWhenRenumbered) {
    rig.ports.stable = {{"ttyUSB0", kOther}, {"ttyUSB1", kRadio}};
    Start({"ttyUSB0", "ttyUSB1"}, kRadio);
    EXPECT_EQ(view.PortName(), "ttyUSB1");
    // The adapters swap kernel names while the list itself looks the same. Matching by kernel name
    // would stay on ttyUSB1, now the other adapter; the stable name leads to ttyUSB0.
    rig.ports.stable = {{"ttyUSB0", kRadio}, {"ttyUSB1", kOther}};
    Replug({"ttyUSB0", "ttyUSB1"});
    EXPECT_EQ(view.PortName(), "ttyUSB0");
    EXPECT_EQ(Saved(), kRadio);
}

TEST_F(PortChoice, SelectedAdapterPulledOutLeavesNoSelectionAndIsKept) {
    rig.ports.stable = {{"ttyUSB1", kRadio}};
    Start({"ttyUSB0", "ttyUSB1"}, kRadio);
    rig.ports.stable.clear();
    Replug({"ttyUSB0"});
    EXPECT_EQ(view.portIndex, -1);  // never another radio's port in its place
    EXPECT_EQ(Saved(), kRadio);
}

TEST_F(PortChoice, KeptPortPluggedInLaterIsSelectedAgain) {
    // The start lists only ttyUSB0, so the stored adapter is absent. When ttyUSB1 appears it
    // carries the stored stable name and is selected without a pick by the operator.
    rig.ports.stable = {{"ttyUSB1", kOther}};
    EXPECT_EQ(Start({"ttyUSB0"}, kRadio), "");
    rig.ports.stable = {{"ttyUSB1", kRadio}};
    Replug({"ttyUSB0", "ttyUSB1"});
    EXPECT_EQ(view.PortName(), "ttyUSB1");
    EXPECT_EQ(Saved(), kRadio);
}

// The adapters plugged in now (kernel name -> lasting name), the list not read again.
std::vector<std::string> Plug(Rig& r, const std::map<std::string, std::string>& adapters) {
    r.ports.stable = adapters;
    std::vector<std::string> names;
    for (const auto& [port, id] : adapters) names.push_back(port);
    r.ports.SetPorts(names);
    return names;
}

// Adapters pulled out and plugged in since the list was read: the name the chosen one had may
// be another's now. A press keys the chosen adapter under its name of now, or nothing, and the
// list then shows where it is.
TEST_F(PortChoice, APressKeysTheChosenAdapterWhereverItIsNowOrNothing) {
    const std::string kNone;
    struct Case {
        const char* name;
        std::map<std::string, std::string> adapters;  // at the press
        std::string keyed;                            // the port opened, none when empty
        std::string raised;
    };
    const Case cases[] = {
        {"where it was", {{"ttyUSB0", kRadio}}, "ttyUSB0", kNone},
        {"renumbered", {{"ttyUSB3", kRadio}}, "ttyUSB3", kNone},
        {"another took its name, it came back under a new one",
         {{"ttyUSB0", kOther}, {"ttyUSB1", kRadio}},
         "ttyUSB1",
         kNone},
        {"pulled out, another took its name", {{"ttyUSB0", kOther}}, kNone, msg::kNoPort},
        {"pulled out", {}, kNone, msg::kNoPort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig r;
        Plug(r, {{"ttyUSB0", kRadio}});
        r.profile.exists = true;
        r.profile.values["CommPort"] = kRadio;
        r.frm.FormCreate();
        ASSERT_EQ(r.frm.view.PortName(), "ttyUSB0");

        const std::vector<std::string> listed = Plug(r, c.adapters);
        EXPECT_EQ(Raised([&] { r.frm.btnPTTClick(); }), c.raised);
        EXPECT_EQ(r.frm.Transmitting(), !c.keyed.empty());
        EXPECT_EQ(r.comm.Count("CreateFile"), c.keyed.empty() ? 0 : 1);
        const std::string opened = r.comm.calls.empty() ? "" : r.comm.calls.front();
        EXPECT_EQ(opened, c.keyed.empty() ? "" : "CreateFile \\\\.\\" + c.keyed);
        EXPECT_EQ(r.frm.view.PortName(), c.keyed);
        EXPECT_EQ(r.frm.view.ports, listed);
        // The operator's choice stays the adapter, wherever it is.
        if (r.frm.Transmitting()) r.frm.btnPTTClick();
        r.frm.FormClose();
        EXPECT_EQ(r.profile.values["CommPort"], kRadio);
    }
}

TEST_F(PortChoice, ChosenAdapterFoundGoneAtAPressKeysAgainOnceItIsBack) {
    rig.ports.stable = {{"ttyUSB0", kRadio}};
    Start({"ttyUSB0"}, kRadio);
    Plug(rig, {{"ttyUSB0", kOther}});
    EXPECT_EQ(Raised([&] { rig.frm.btnPTTClick(); }), msg::kNoPort);
    // Now shown as not chosen, like a stored port absent at the start.
    EXPECT_EQ(Raised([&] { rig.frm.btnPTTClick(); }), msg::kNoPortChosen);
    EXPECT_EQ(rig.comm.Count("CreateFile"), 0);

    Plug(rig, {{"ttyUSB0", kOther}, {"ttyUSB1", kRadio}});
    EXPECT_EQ(PressOpens(rig), "CreateFile \\\\.\\ttyUSB1");
    EXPECT_TRUE(rig.frm.Transmitting());
    EXPECT_EQ(view.PortName(), "ttyUSB1");
}

TEST_F(PortChoice, AdapterPulledOutWhileKeyedKeysUnderItsNewNameOnceBack) {
    rig.ports.stable = {{"ttyUSB0", kRadio}};
    Start({"ttyUSB0"}, kRadio);
    rig.frm.btnPTTClick();
    rig.comm.gone = true;
    EXPECT_EQ(Raised([&] { rig.frm.WatchTick(); }), msg::kGetCommModemStatus);
    EXPECT_FALSE(rig.frm.Transmitting());

    rig.comm.gone = false;
    Plug(rig, {{"ttyUSB0", kOther}, {"ttyUSB1", kRadio}});
    EXPECT_EQ(PressOpens(rig), "CreateFile \\\\.\\ttyUSB1");
    EXPECT_TRUE(rig.frm.Transmitting());
    EXPECT_EQ(view.PortName(), "ttyUSB1");
}

TEST_F(PortChoice, FailedListingOnDropDownLeavesTheListAsShown) {
    Start({"ttyUSB0", "ttyUSB1"}, "ttyUSB1");
    // A non-zero result makes the listing fail. The empty list passed next must not be taken for
    // "no ports", which would clear the selector and its selection.
    rig.ports.openResult = 2;
    Replug({});
    EXPECT_EQ(view.ports, (std::vector<std::string>{"ttyUSB0", "ttyUSB1"}));
    EXPECT_EQ(view.PortName(), "ttyUSB1");
}

}  // namespace
}  // namespace brelvia::test
