/*
 * Checks what LoadSettings makes of stored text, with a fake profile standing in for the settings
 * file. Most tests go through Load, which puts a map of keys into the profile, starts from the
 * window's values and returns the loaded result. That result is compared with Defaults or field by
 * field. A missing file and an empty one are separate cases: the first reads no key at all, the
 * second reads every key and falls back for each. The parameterized tables at the end cover
 * ranges, hot key rows and booleans.
 */
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "tests/support/fake_profile.h"

namespace brelvia {

// Prints a failing comparison readably.
void PrintTo(const TSettings& s, std::ostream* os) {
    *os << "{port '" << s.commPort << "' rts " << s.rts << " dtr " << s.dtr << " hotKey "
        << s.hotKey << " minimize " << s.minimizeOnStart << " sensitivity " << s.sensitivity
        << " delay " << s.delayLevel << " at " << s.left << "," << s.top << " hold " << s.holdToTalk
        << "/" << s.holdToTalkStored << "}";
}

namespace {

using test::TFakeProfile;

// The order matters: the empty-file test compares the recorded reads one by one, and these keys
// come first.
const std::vector<std::string> kNineKeys = {
    "CommPort",        "RTS",        "DTR",       "HotKey", "MinimizeOnStart", "VOX_Sensitivity",
    "VOX_Delay_Level", "Position_X", "Position_Y"};

// What the window brings to a load: its own values, none of them the first-run ones.
TSettings FormValues() {
    TSettings s;
    s.commPort = "ttyUSB1";
    s.rts = true;
    s.dtr = false;
    s.hotKey = 40;
    s.minimizeOnStart = true;
    s.sensitivity = 10;
    // Differs from the 1000 that a file without the key gives, so the result shows whether the
    // delay came from the form or from the key's default.
    s.delayLevel = 100;
    s.left = s.top = 0;
    return s;
}

// The fake profile counts as existing unless told otherwise, so even an empty map is a file
// without keys, not a first run. A key left out of the map therefore gives its default, not the
// form's value.
TSettings Load(const std::map<std::string, std::string>& stored) {
    TFakeProfile profile;
    profile.values = stored;
    TSettings s = FormValues();
    LoadSettings(profile, s);
    return s;
}

// The values every key falls back to; `delay` is the one a first run takes from the form.
TSettings Defaults(int delay) {
    // Fields not set below keep what a new TSettings holds, here and in FormValues alike.
    TSettings s;
    s.commPort = "";
    s.rts = false;
    s.dtr = true;
    s.hotKey = 13;
    s.minimizeOnStart = false;
    s.sensitivity = 25;
    s.delayLevel = delay;
    s.left = s.top = 5;
    return s;
}

TEST(LoadSettingsTest, FirstRunAppliesFixedValuesAndKeepsTheFormsDelay) {
    TFakeProfile profile;
    profile.exists = false;
    TSettings s = FormValues();
    LoadSettings(profile, s);
    // Without a file not a single key may be asked for.
    EXPECT_TRUE(profile.calls.empty());
    EXPECT_EQ(s, Defaults(100));
}

TEST(LoadSettingsTest, EmptyFileGivesEachKeysDefaultAndReadsInOrder) {
    TFakeProfile profile;
    TSettings s = FormValues();
    LoadSettings(profile, s);

    // The full list of reads in sequence. A key added to LoadSettings, or moved within it, must be
    // added or moved here too.
    std::vector<std::string> keys = kNineKeys;
    keys.insert(keys.end(), {"HoldToTalk", "Rigctld", "GpioPin", "TransmitTimeout", "ActiveLow"});
    for (int i = 1; i <= 8; ++i) keys.push_back("Output" + std::to_string(i));
    keys.insert(keys.end(), {"PttTail", "FootSwitch", "VoxInput", "HotKeyLearned"});
    test::Trace reads;
    // Numbers and flags are fetched as text as well, each key once and with the same size of 2048.
    for (const std::string& key : keys) reads.push_back("GetString BRELVIA_SETUP " + key + " 2048");
    EXPECT_EQ(profile.calls, reads);
    EXPECT_EQ(s, Defaults(1000));  // the delay unlike a first run
}

// Hold to talk: absent (older files, every file of a user who never chose it) means toggle.
TEST(LoadSettingsTest, HoldToTalkIsOnlyOnWhenTheFileSaysSo) {
    struct Row {
        const char* stored;  // nullptr: no such key
        bool hold, isStored;
    };
    // The stored flag is separate from the value: "yes" does not switch hold on but still counts
    // as stored, while an empty text counts as no key.
    for (const Row& r : {Row{nullptr, false, false}, Row{"1", true, true}, Row{"0", false, true},
                         Row{"", false, false}, Row{"yes", false, true}}) {
        std::map<std::string, std::string> file;
        if (r.stored) file["HoldToTalk"] = r.stored;
        const TSettings s = Load(file);
        EXPECT_EQ(s.holdToTalk, r.hold) << (r.stored ? r.stored : "absent");
        EXPECT_EQ(s.holdToTalkStored, r.isStored) << (r.stored ? r.stored : "absent");
    }
    TFakeProfile firstRun;
    firstRun.exists = false;
    TSettings s;
    LoadSettings(firstRun, s);
    EXPECT_FALSE(s.holdToTalk);
}

// The transmit time-out: seconds, any positive value (the menu offers whole minutes, a file may
// hold any); absent (every older file), zero, negative or unreadable means none.
TEST(LoadSettingsTest, TransmitTimeoutIsSecondsAndNoneUnlessPositive) {
    struct Row {
        const char* stored;  // nullptr: no such key
        int seconds;
        bool isStored;
    };
    // A leading $ marks hexadecimal: $3C is 3 * 16 + 12 = 60. "5 min" is not read as 5, because
    // the whole text must be a number. Zero, negative and unreadable texts give 0 yet count as
    // stored.
    for (const Row& r :
         {Row{nullptr, 0, false}, Row{"", 0, false}, Row{"300", 300, true}, Row{"1", 1, true},
          Row{"$3C", 60, true}, Row{"0", 0, true}, Row{"-60", 0, true}, Row{"5 min", 0, true}}) {
        std::map<std::string, std::string> file;
        if (r.stored) file["TransmitTimeout"] = r.stored;
        const TSettings s = Load(file);
        EXPECT_EQ(s.txTimeout, r.seconds) << (r.stored ? r.stored : "absent");
        EXPECT_EQ(s.txTimeoutStored, r.isStored) << (r.stored ? r.stored : "absent");
    }
    TFakeProfile firstRun;
    firstRun.exists = false;
    TSettings s;
    LoadSettings(firstRun, s);
    EXPECT_EQ(s.txTimeout, 0);
}

// Each of the nine keys is stored with a value other than its default, so a key that is skipped or
// mixed up with another shows.
TEST(LoadSettingsTest, StoredValuesAreLoaded) {
    TSettings expected = Defaults(1234);  // no snapping to the step of 50
    expected.commPort = "ttyUSB1";
    expected.rts = true;
    expected.dtr = false;
    expected.hotKey = 42;
    expected.minimizeOnStart = true;
    expected.sensitivity = 33;
    expected.left = -5000;  // far off screen stays where it was stored
    expected.top = 812;
    EXPECT_EQ(Load({{"CommPort", "ttyUSB1"},
                    {"RTS", "1"},
                    {"DTR", "0"},
                    {"HotKey", "42"},
                    {"MinimizeOnStart", "1"},
                    {"VOX_Sensitivity", "33"},
                    {"VOX_Delay_Level", "1234"},
                    {"Position_X", "-5000"},
                    {"Position_Y", "812"}}),
              expected);
}

// Case, a trailing space and a full device path all survive; the load neither tidies the name nor
// replaces it.
TEST(LoadSettingsTest, StoredPortIsKeptAsWritten) {
    for (const char* stored : {"COM3", "com3", "COM3 ", "", "/dev/serial/by-id/usb-X-port0"})
        EXPECT_EQ(Load({{"CommPort", stored}}).commPort, stored);
}

// The inputs are strings because they stand for the raw text in the file, which need not be a
// number.
struct ClampCase {
    std::string sensitivity, delay;
    int expectedSensitivity, expectedDelay;
};

class ClampTest : public ::testing::TestWithParam<ClampCase> {};

TEST_P(ClampTest, SpinValuesAreClampedToTheirRanges) {
    const ClampCase& c = GetParam();
    const TSettings s = Load({{"VOX_Sensitivity", c.sensitivity}, {"VOX_Delay_Level", c.delay}});
    EXPECT_EQ(s.sensitivity, c.expectedSensitivity);
    EXPECT_EQ(s.delayLevel, c.expectedDelay);
}

// Sensitivity runs from 1 to 80 and delay from 100 to 3000, ends included. A number outside goes
// to the nearer end, so 99 becomes 80 and 20 becomes 100. Text that is no number takes the default
// instead, 25 and 1000.
INSTANTIATE_TEST_SUITE_P(
    Table, ClampTest,
    ::testing::Values(ClampCase{"0", "20", 1, 100}, ClampCase{"99", "60000", 80, 3000},
                      ClampCase{"1", "100", 1, 100}, ClampCase{"80", "3000", 80, 3000},
                      ClampCase{"-7", "-1", 1, 100}, ClampCase{"40", "1234", 40, 1234},
                      ClampCase{"loud", "slow", 25, 1000}));

struct HotKeyCase {
    std::string stored;
    int expected;
};

class HotKeyTest : public ::testing::TestWithParam<HotKeyCase> {};

TEST_P(HotKeyTest, RowOrNoRow) {
    EXPECT_EQ(Load({{"HotKey", GetParam().stored}}).hotKey, GetParam().expected);
}

// Rows 0 to 83 are valid. A number outside them is not clamped as the spin values are: 84 gives
// -1, no row. Unreadable or empty text gives the default row 13.
INSTANTIATE_TEST_SUITE_P(Table, HotKeyTest,
                         ::testing::Values(HotKeyCase{"0", 0}, HotKeyCase{"69", 69},
                                           HotKeyCase{"70", 70}, HotKeyCase{"83", 83},
                                           HotKeyCase{"84", -1}, HotKeyCase{"-1", -1},
                                           HotKeyCase{"0x0D", 13}, HotKeyCase{"$D", 13},
                                           HotKeyCase{"word", 13}, HotKeyCase{"", 13}));

struct BoolCase {
    std::string stored;
    bool rts, dtr;  // RTS defaults to false, DTR to true
};

class BooleanTest : public ::testing::TestWithParam<BoolCase> {};

// Both keys get the same text but have opposite defaults. Equal results mean the text was read as
// a number; false with true means both fell back.
TEST_P(BooleanTest, ReadAsIntegersWithTheKeysDefault) {
    const TSettings s = Load({{"RTS", GetParam().stored}, {"DTR", GetParam().stored}});
    EXPECT_EQ(s.rts, GetParam().rts);
    EXPECT_EQ(s.dtr, GetParam().dtr);
}

// Any number but 0 is true, negative ones included. The word "true" is not a number, so it leaves
// RTS off just as "yes" does.
INSTANTIATE_TEST_SUITE_P(Table, BooleanTest,
                         ::testing::Values(BoolCase{"0", false, false}, BoolCase{"1", true, true},
                                           BoolCase{"5", true, true}, BoolCase{"-1", true, true},
                                           BoolCase{"$10", true, true},
                                           BoolCase{"yes", false, true},
                                           BoolCase{"true", false, true},
                                           BoolCase{"", false, true}));

}  // namespace
}  // namespace brelvia
