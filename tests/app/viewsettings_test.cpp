// The settings as the window shows and saves them: the load path FormCreate takes (controls to
// settings, load, settings to controls) and the save path of FormClose.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/viewsettings.h"
#include "tests/support/fake_profile.h"

namespace brelvia {
namespace {

using test::TFakeProfile;

// The view as FormCreate hands it over: ports listed, the form's own values elsewhere.
TView FormView(std::vector<std::string> ports = {"ttyS1", "ttyUSB0", "ttyUSB1"}) {
    TView view;
    view.ports = std::move(ports);
    view.voxOn = true;  // as if a front-end had left it ticked: every start unticks it
    return view;
}

// The settings start as a copy of the view, so a value that loading leaves alone comes back as the
// form's own. The result of the load goes on to the show step, which is thus told whether a file
// was read. Keep the three calls in this order.
void LoadInto(IProfile& profile, TView& view) {
    TSettings settings = SettingsOf(view);
    const bool fromFile = LoadSettings(profile, settings);
    ShowSettings(settings, view, fromFile);
}

// The view is taken by value, so each call works on its own copy, and the tests share neither view
// nor profile.
TView Load(const std::map<std::string, std::string>& stored, TView view = FormView()) {
    TFakeProfile profile;
    profile.values = stored;
    LoadInto(profile, view);
    return view;
}

TEST(ViewSettingsTest, FirstRunAppliesFixedValuesAndKeepsTheFormsDelay) {
    TFakeProfile profile;
    profile.exists = false;
    TView view = FormView();
    // Set to the opposite of the value expected below, so the check passes only if the first run
    // really overwrites it.
    view.minimizeOnStart = true;
    LoadInto(profile, view);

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
    // Nothing here sets a delay, so 100 is what a new view already holds. A file without the key
    // gives 1000 instead, as the empty file test shows.
    EXPECT_EQ(view.delayLevel, 100);
    EXPECT_FALSE(view.minimized);
    EXPECT_FALSE(view.holdToTalk);
    EXPECT_EQ(view.txTimeout, 0);
}

TEST(ViewSettingsTest, FirstRunWithNoPortsSelectsNothing) {
    TFakeProfile profile;
    profile.exists = false;
    // The braces pass an empty port list in place of the three default names. Index 0 would then
    // point at nothing, so -1 is expected.
    TView view = FormView({});
    LoadInto(profile, view);
    EXPECT_EQ(view.portIndex, -1);
}

TEST(ViewSettingsTest, EmptyFileShowsEachKeysDefault) {
    const TView view = Load({});
    EXPECT_EQ(view.portIndex, 0);  // no port stored: chosen as a first run chooses
    EXPECT_FALSE(view.voxOn);
    EXPECT_EQ(view.delayLevel, 1000);  // unlike a first run
    EXPECT_TRUE(view.positionSet);
    EXPECT_FALSE(view.minimized);
}

TEST(ViewSettingsTest, StoredValuesAreShown) {
    const TView view = Load({{"CommPort", "ttyUSB1"},
                             {"RTS", "1"},
                             {"DTR", "0"},
                             {"HotKey", "42"},
                             {"VOX_Sensitivity", "33"},
                             {"VOX_Delay_Level", "1234"},
                             {"Position_X", "-5000"},
                             {"Position_Y", "812"},
                             {"HoldToTalk", "1"},
                             {"TransmitTimeout", "90"}});
    // The ports come from FormView, where ttyUSB1 is third, hence index 2.
    EXPECT_EQ(view.portIndex, 2);
    EXPECT_TRUE(view.rtsChosen);
    EXPECT_FALSE(view.dtrChosen);
    EXPECT_EQ(view.hotKeyIndex, 42);
    EXPECT_EQ(view.sensitivity, 33);
    EXPECT_EQ(view.delayLevel, 1234);
    // A position far off to the left is shown as stored, not pulled back to the screen.
    EXPECT_EQ(view.left, -5000);
    EXPECT_EQ(view.top, 812);
    EXPECT_TRUE(view.holdToTalk);
    EXPECT_TRUE(view.holdToTalkStored);
    // 90 is not among the fixed menu choices, yet it is kept as it is and not rounded to one of
    // them.
    EXPECT_EQ(view.txTimeout, 90);
    EXPECT_TRUE(view.txTimeoutStored);
}

TEST(ViewSettingsTest, MinimizeOnStartMinimizesTheWindow) {
    EXPECT_TRUE(Load({{"MinimizeOnStart", "1"}}).minimized);
    EXPECT_FALSE(Load({{"MinimizeOnStart", "0"}}).minimized);
}

// The expected value is an index into this case's own ports, or -1 when none is selected.
struct PortCase {
    std::vector<std::string> ports;
    std::string stored;
    int expected;
};

class PortRuleTest : public ::testing::TestWithParam<PortCase> {};

// A port the operator did not choose is never selected in its place: no match selects nothing.
// Where the file stores none there is no choice to keep, and the first port is chosen.
TEST_P(PortRuleTest, SelectsTheExactMatchElseNothingAndWithoutOneTheFirst) {
    const PortCase& c = GetParam();
    EXPECT_EQ(Load({{"CommPort", c.stored}}, FormView(c.ports)).portIndex, c.expected);
}

// Matching respects case and trailing spaces: COM3 is found at index 1, while "com3" and "COM3 "
// give -1. Of two equal names the first wins, and an empty list gives -1 whatever is stored.
INSTANTIATE_TEST_SUITE_P(Table, PortRuleTest,
                         ::testing::Values(PortCase{{"COM1", "COM3", "COM4"}, "COM3", 1},
                                           PortCase{{"COM1", "COM3", "COM4"}, "COM4", 2},
                                           PortCase{{"COM1", "COM3", "COM4"}, "COM9", -1},
                                           PortCase{{"COM1", "COM3", "COM4"}, "com3", -1},
                                           PortCase{{"COM1", "COM3", "COM4"}, "COM3 ", -1},
                                           PortCase{{"COM1", "COM3", "COM4"}, "", 0},
                                           PortCase{{"COM3", "COM3"}, "COM3", 0},
                                           PortCase{{}, "COM3", -1}, PortCase{{}, "", -1}));

// Apart from the hot key row, the saved values here differ from those of a first run, such as
// sensitivity 7 against 25, so a value lost between save and load shows up as a difference.
TView UserView() {
    TView view;
    view.ports = {"ttyS1", "ttyUSB0"};
    view.portIndex = 1;
    view.rtsChosen = true;
    view.dtrChosen = false;
    view.hotKeyIndex = 13;
    view.minimizeOnStart = true;
    view.voxOn = true;
    view.sensitivity = 7;
    view.delayLevel = 1250;
    view.left = -40;
    view.top = 300;
    view.txTimeout = 300;
    return view;
}

TEST(ViewSettingsTest, SavesTheSelectedPortOrNothing) {
    TView view = UserView();
    EXPECT_EQ(SettingsOf(view).commPort, "ttyUSB0");
    view.ports.clear();
    // Cleared together with the list, since the old index 1 would point past its end.
    view.portIndex = -1;
    view.hotKeyIndex = -1;
    EXPECT_EQ(SettingsOf(view).commPort, "");
    EXPECT_EQ(SettingsOf(view).hotKey, -1);
    // With nothing selected the kept name is what gets saved, so closing the program while that
    // port is absent does not erase the operator's choice.
    view.keptTarget = "ttyUSB7";  // a stored port not listed at the start
    EXPECT_EQ(SettingsOf(view).commPort, "ttyUSB7");
}

TEST(ViewSettingsTest, SavedValuesLoadBackUnchanged) {
    TFakeProfile profile;
    const TView saved = UserView();
    SaveSettings(profile, SettingsOf(saved));

    TView loaded;
    // The port is stored by name, so the loading view needs the same list to turn that name back
    // into a selection.
    loaded.ports = saved.ports;
    LoadInto(profile, loaded);
    EXPECT_EQ(loaded.PortName(), saved.PortName());
    EXPECT_EQ(loaded.rtsChosen, saved.rtsChosen);
    EXPECT_EQ(loaded.dtrChosen, saved.dtrChosen);
    EXPECT_EQ(loaded.hotKeyIndex, saved.hotKeyIndex);
    EXPECT_EQ(loaded.minimizeOnStart, saved.minimizeOnStart);
    EXPECT_EQ(loaded.sensitivity, saved.sensitivity);
    EXPECT_EQ(loaded.delayLevel, saved.delayLevel);
    EXPECT_EQ(loaded.left, saved.left);
    EXPECT_EQ(loaded.top, saved.top);
    EXPECT_EQ(loaded.txTimeout, saved.txTimeout);
    EXPECT_FALSE(loaded.voxOn);  // never kept
}

}  // namespace
}  // namespace brelvia
