#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "recordingprofile.h"
#include "settings/settings.h"

namespace brelvia {
namespace {

using test::TRecordingProfile;

const std::vector<std::string> kNineKeys = {
    "CommPort",        "RTS",        "DTR",       "HotKey", "MinimizeOnStart", "VOX_Sensitivity",
    "VOX_Delay_Level", "Position_X", "Position_Y"};

// The view as FormCreate hands it over: ports listed, the form's own values elsewhere.
TView FormView(std::vector<std::string> ports = {"ttyS1", "ttyUSB0", "ttyUSB1"}) {
    TView view;
    view.ports = std::move(ports);
    view.voxOn = true;  // as if a front-end had left it ticked: every start unticks it
    return view;
}

TView Load(const std::map<std::string, std::string>& stored, TView view = FormView()) {
    TRecordingProfile profile;
    profile.values = stored;
    LoadSettings(profile, view);
    return view;
}

TEST(LoadSettingsTest, FirstRunAppliesFixedValuesAndKeepsTheFormsDelay) {
    TRecordingProfile profile;
    profile.exists = false;
    TView view = FormView();
    view.minimizeOnStart = true;
    LoadSettings(profile, view);

    EXPECT_TRUE(profile.reads.empty());
    EXPECT_EQ(view.left, 5);
    EXPECT_EQ(view.top, 5);
    EXPECT_TRUE(view.positionSet);
    EXPECT_EQ(view.portIndex, 0);
    EXPECT_FALSE(view.rtsChosen);
    EXPECT_TRUE(view.dtrChosen);
    EXPECT_EQ(view.hotKeyIndex, 13);
    EXPECT_FALSE(view.minimizeOnStart);
    EXPECT_FALSE(view.voxOn);
    EXPECT_EQ(view.sensitivity, 25);
    EXPECT_EQ(view.delayLevel, 100);
    EXPECT_FALSE(view.minimized);
}

TEST(LoadSettingsTest, FirstRunWithNoPortsSelectsNothing) {
    TRecordingProfile profile;
    profile.exists = false;
    TView view = FormView({});
    LoadSettings(profile, view);
    EXPECT_EQ(view.portIndex, -1);
}

TEST(LoadSettingsTest, EmptyFileGivesEachKeysDefaultAndReadsInOrder) {
    TRecordingProfile profile;
    TView view = FormView();
    LoadSettings(profile, view);

    std::vector<std::string> keys = kNineKeys;
    keys.push_back("HoldToTalk");
    EXPECT_EQ(profile.reads, keys);
    EXPECT_EQ(profile.bufferSizes, std::vector<size_t>(10, 2048));
    EXPECT_EQ(view.portIndex, 0);
    EXPECT_FALSE(view.rtsChosen);
    EXPECT_TRUE(view.dtrChosen);
    EXPECT_EQ(view.hotKeyIndex, 13);
    EXPECT_FALSE(view.minimizeOnStart);
    EXPECT_FALSE(view.voxOn);
    EXPECT_EQ(view.sensitivity, 25);
    EXPECT_EQ(view.delayLevel, 1000);  // unlike a first run
    EXPECT_EQ(view.left, 5);
    EXPECT_EQ(view.top, 5);
    EXPECT_TRUE(view.positionSet);
    EXPECT_FALSE(view.minimized);
}

// Hold to talk: absent (older files, every file of a user who never chose it) means toggle.
TEST(LoadSettingsTest, HoldToTalkIsOnlyOnWhenTheFileSaysSo) {
    struct Row {
        const char* stored;  // nullptr: no such key
        bool hold, stored_;
    };
    for (const Row& r : {Row{nullptr, false, false}, Row{"1", true, true}, Row{"0", false, true},
                         Row{"", false, false}, Row{"yes", false, true}}) {
        std::map<std::string, std::string> file;
        if (r.stored) file["HoldToTalk"] = r.stored;
        const TView view = Load(file);
        EXPECT_EQ(view.holdToTalk, r.hold) << (r.stored ? r.stored : "absent");
        EXPECT_EQ(view.holdToTalkStored, r.stored_) << (r.stored ? r.stored : "absent");
    }
    TRecordingProfile firstRun;
    firstRun.exists = false;
    TView view = FormView();
    LoadSettings(firstRun, view);
    EXPECT_FALSE(view.holdToTalk);
}

TEST(LoadSettingsTest, StoredValuesAreLoaded) {
    const TView view = Load({{"CommPort", "ttyUSB1"},
                             {"RTS", "1"},
                             {"DTR", "0"},
                             {"HotKey", "42"},
                             {"VOX_Sensitivity", "33"},
                             {"VOX_Delay_Level", "1234"},
                             {"Position_X", "-5000"},
                             {"Position_Y", "812"}});
    EXPECT_EQ(view.portIndex, 2);
    EXPECT_TRUE(view.rtsChosen);
    EXPECT_FALSE(view.dtrChosen);
    EXPECT_EQ(view.hotKeyIndex, 42);
    EXPECT_EQ(view.sensitivity, 33);
    EXPECT_EQ(view.delayLevel, 1234);  // no snapping to the step of 50
    EXPECT_EQ(view.left, -5000);       // far off screen stays where it was stored
    EXPECT_EQ(view.top, 812);
}

TEST(LoadSettingsTest, MinimizeOnStartMinimizesTheWindow) {
    EXPECT_TRUE(Load({{"MinimizeOnStart", "1"}}).minimized);
    EXPECT_FALSE(Load({{"MinimizeOnStart", "0"}}).minimized);
}

struct PortCase {
    std::vector<std::string> ports;
    std::string stored;
    int expected;
};

class PortRuleTest : public ::testing::TestWithParam<PortCase> {};

TEST_P(PortRuleTest, SelectsTheExactMatchElseTheFirstPort) {
    const PortCase& c = GetParam();
    EXPECT_EQ(Load({{"CommPort", c.stored}}, FormView(c.ports)).portIndex, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, PortRuleTest,
                         ::testing::Values(PortCase{{"COM1", "COM3", "COM4"}, "COM3", 1},
                                           PortCase{{"COM1", "COM3", "COM4"}, "COM4", 2},
                                           PortCase{{"COM1", "COM3", "COM4"}, "COM9", 0},
                                           PortCase{{"COM1", "COM3", "COM4"}, "com3", 0},
                                           PortCase{{"COM1", "COM3", "COM4"}, "COM3 ", 0},
                                           PortCase{{"COM1", "COM3", "COM4"}, "", 0},
                                           PortCase{{"COM3", "COM3"}, "COM3", 0},
                                           PortCase{{}, "COM3", -1}, PortCase{{}, "", -1}));

struct ClampCase {
    std::string sensitivity, delay;
    int expectedSensitivity, expectedDelay;
};

class ClampTest : public ::testing::TestWithParam<ClampCase> {};

TEST_P(ClampTest, SpinValuesAreClampedToTheirRanges) {
    const ClampCase& c = GetParam();
    const TView view = Load({{"VOX_Sensitivity", c.sensitivity}, {"VOX_Delay_Level", c.delay}});
    EXPECT_EQ(view.sensitivity, c.expectedSensitivity);
    EXPECT_EQ(view.delayLevel, c.expectedDelay);
}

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
    EXPECT_EQ(Load({{"HotKey", GetParam().stored}}).hotKeyIndex, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, HotKeyTest,
                         ::testing::Values(HotKeyCase{"0", 0}, HotKeyCase{"69", 69},
                                           HotKeyCase{"70", -1}, HotKeyCase{"-1", -1},
                                           HotKeyCase{"0x0D", 13}, HotKeyCase{"$D", 13},
                                           HotKeyCase{"word", 13}, HotKeyCase{"", 13}));

struct BoolCase {
    std::string stored;
    bool rts, dtr;  // RTS defaults to false, DTR to true
};

class BooleanTest : public ::testing::TestWithParam<BoolCase> {};

TEST_P(BooleanTest, ReadAsIntegersWithTheKeysDefault) {
    const TView view = Load({{"RTS", GetParam().stored}, {"DTR", GetParam().stored}});
    EXPECT_EQ(view.rtsChosen, GetParam().rts);
    EXPECT_EQ(view.dtrChosen, GetParam().dtr);
}

INSTANTIATE_TEST_SUITE_P(Table, BooleanTest,
                         ::testing::Values(BoolCase{"0", false, false}, BoolCase{"1", true, true},
                                           BoolCase{"5", true, true}, BoolCase{"-1", true, true},
                                           BoolCase{"$10", true, true},
                                           BoolCase{"yes", false, true},
                                           BoolCase{"true", false, true},
                                           BoolCase{"", false, true}));

}  // namespace
}  // namespace brelvia
