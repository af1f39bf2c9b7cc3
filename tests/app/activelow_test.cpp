// ActiveLow from ptt.ini to the press: the window keys the stored polarity of each line, and
// says once at start when the stored text cannot be read (then no line keys low).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/activelow.h"
#include "tests/app/doubles.h"

namespace brelvia::test {
namespace {

using Strings = std::vector<std::string>;

TEST(ActiveLowWindow, APressKeysEachLineAsTheFileSaysAndAnUnreadTextKeysNoneLowAndIsSaid) {
    struct Row {
        const char* stored;
        const char* port;
        bool said;
        const char* open;            // the first call of the press
        Strings levelsAfterPresses;  // serial: after the keying, after the release
        Strings hid;                 // GPIO: the interface's calls over both presses
    };
    const Row rows[] = {
        {"RTS", "ttyUSB0", false, "CreateFile \\\\.\\ttyUSB0 keep-lines", {"R0D1", "R1D0"}, {}},
        {"RTS,DTR", "ttyUSB0", false, "CreateFile \\\\.\\ttyUSB0 keep-lines", {"R0D0", "R1D1"}, {}},
        {"", "ttyUSB0", false, "CreateFile \\\\.\\ttyUSB0", {"R1D1", "R0D0"}, {}},
        {"CTS", "ttyUSB0", true, "CreateFile \\\\.\\ttyUSB0", {"R1D1", "R0D0"}, {}},
        {"GPIO",
         "gpio:hidraw3",
         false,
         "",
         {},
         {"Open hidraw3", "GetIds", "Write 00 00 04 04 00", "Write 00 00 00 04 00",
          "Write 00 00 04 04 00", "Close"}},
        {"RTS;GPIO",
         "gpio:hidraw3",
         true,
         "",
         {},
         {"Open hidraw3", "GetIds", "Write 00 00 04 04 00", "Write 00 00 00 04 00", "Close"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stored);
        Rig rig;
        rig.hid.nodes = {{"hidraw3", 0x0d8c, 0x013c}};
        rig.profile.exists = true;
        rig.profile.values = {
            {"CommPort", r.port}, {"RTS", "1"}, {"DTR", "1"}, {"ActiveLow", r.stored}};
        rig.frm.FormCreate();
        EXPECT_EQ(rig.frm.view.trayMessageCount, r.said ? 1u : 0u);
        if (r.said) {
            EXPECT_EQ(rig.frm.view.trayMessage,
                      ActiveLowUnreadMessage(r.stored, rig.profile.Path()));
        }
        Strings levels;
        for (int press = 0; press < 2; ++press) {
            rig.frm.btnPTTClick();
            if (!rig.comm.levels.empty()) levels.push_back(rig.comm.levels.back());
        }
        EXPECT_FALSE(rig.frm.Transmitting());
        EXPECT_EQ(rig.comm.calls.empty() ? "" : rig.comm.calls.front(), r.open);
        EXPECT_EQ(levels, r.levelsAfterPresses);
        EXPECT_EQ(rig.hid.calls, r.hid);
        // Saved back as it stood (the settings tests cover a text in another form).
        rig.profile.values.clear();
        ASSERT_TRUE(rig.frm.FormClose());
        EXPECT_EQ(rig.profile.values["ActiveLow"], r.stored);
    }
}

}  // namespace
}  // namespace brelvia::test
