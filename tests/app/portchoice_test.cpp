// The port the operator chose: kept while its adapter is away, followed when the list is read
// again as the drop-down opens, and saved by its stable name.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/messages.h"
#include "tests/app/doubles.h"

namespace brelvia::test {
namespace {

// Two stable names, so a test can move an adapter to another kernel name or put a different one in
// its place.
const std::string kRadio = "/dev/serial/by-id/usb-FTDI_FT232R_A1B2C3-if00-port0";
const std::string kOther = "/dev/serial/by-id/usb-Prolific_PL2303_0042-if00-port0";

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
    for (const char* stored : {"ttyUSB7", "rigctld:shack:99999", "gpio:hidraw9", ""}) {
        SCOPED_TRACE(stored);
        // A new rig for each stored name, so that no picked port, keyed line or recorded call
        // carries over from the round before.
        Rig r;
        r.ports.SetPorts({"ttyUSB0", "ttyUSB1"});
        r.profile.exists = true;
        r.profile.values["CommPort"] = stored;
        r.frm.FormCreate();
        ASSERT_EQ(r.frm.view.PortName(), "");
        for (const auto& press : std::vector<std::function<void()>>{
                 [&] { r.frm.btnPTTUserClick(); }, [&] { r.frm.btnPTTClick(); }}) {
            // Caught by hand so the message can be compared too. An exception of another type is
            // not caught here and fails the test.
            try {
                press();
                ADD_FAILURE() << "nothing raised";
            } catch (const EComPort& e) {
                EXPECT_STREQ(e.what(), msg::kNoPortChosen);
            }
        }
        EXPECT_FALSE(r.frm.Transmitting());
        EXPECT_EQ(r.frm.view.pttCaption, kCaptionReleased);
        // The stored names cover a serial port, rigctld and GPIO, so none of the three back ends
        // may have been touched.
        EXPECT_TRUE(r.comm.calls.empty());
        EXPECT_TRUE(r.hid.calls.empty());
        EXPECT_TRUE(r.net.calls.empty());

        r.frm.view.portIndex = 1;
        r.frm.cbCommPort_ListChange();
        r.frm.btnPTTClick();
        EXPECT_TRUE(r.frm.Transmitting());
        // The first call on the serial double must open the picked port, which shows that the
        // refused presses left nothing half open.
        EXPECT_EQ(r.comm.calls.front(), "CreateFile \\\\.\\ttyUSB1");
        r.frm.btnPTTClick();
        r.frm.FormClose();
        EXPECT_EQ(r.profile.values["CommPort"], "ttyUSB1");
    }
}

// Without a profile there is no earlier choice to protect, so a default is harmless. With a stored
// port that is absent, the selector stays without a selection instead.
TEST_F(PortChoice, AFirstRunStillSelectsTheFirstListedPort) {
    rig.profile.exists = false;
    rig.frm.FormCreate();
    EXPECT_EQ(view.PortName(), "ttyUSB0");
    rig.frm.btnPTTClick();
    EXPECT_TRUE(rig.frm.Transmitting());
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
