// VOX on the parts of a block and on the input the operator chose, driven part by part through
// MMWimData with the audio device, the serial port and the timer replaced by doubles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/frmmain.h"
#include "core/exception.h"
#include "core/language.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_commapi.h"
#include "tests/support/fake_keystate.h"
#include "tests/support/fake_portsource.h"
#include "tests/support/fake_profile.h"
#include "tests/support/fake_timer.h"
#include "tests/support/fake_wavein.h"
#include "tray/micmenu.h"

namespace brelvia {
namespace {

class VoxParts : public ::testing::Test {
public:
    void SetUp() override {
        ports.AddPorts({"COM2"});
        profile.exists = false;
        wave.inputs = {{{"codec", "Radio codec"}, {"headset", "USB headset"}}, "codec"};
    }
    void TearDown() override { frm.FormClose(); }

    void Create(const std::string& chosen = {}) {
        frm.SetClock(clock);
        frm.view.voxInput = chosen;
        frm.FormCreate();
        frm.view.portIndex = 0;
        frm.view.rtsChosen = true;
        frm.view.SetSensitivity(20);
        SetVox(true);
    }
    void SetVox(bool on) {
        frm.view.voxOn = on;
        frm.cbEnabledVOXClick();
    }
    // The device hands back the next buffer, one part, whose loudest sample gives `level`.
    void Part(int level) {
        int peak = 0;
        while (PeakToLevel(peak) < level) ++peak;
        std::vector<uint8_t> bytes(kPartSamples, 128);
        bytes[kPartSamples - 1] = static_cast<uint8_t>(128 - peak);
        // A device left with no buffer drops the sound: the window has stopped queuing.
        if (!Queued()) {
            ADD_FAILURE() << "no buffer queued";
            return;
        }
        wave.Return(bytes);
        if (!wave.Announced()) return;
        ++wakes;
        frm.MMWimData();
    }
    void QuietBlock() {
        for (uint32_t i = 0; i < kPartsPerBlock; ++i) Part(0);
    }
    bool Queued() const { return wave.queued != nullptr; }

    int wakes = 0;  // notifications the window had
    test::TFakeCommApi comm;
    test::TFakePortSource ports;
    test::TFakeWaveIn wave;
    test::TFakeKeyState keys;
    test::TFakeProfile profile;
    test::TFakeTimer timer;
    test::TFakeClock clock;
    TfrmMain frm{TServices{comm, ports, wave, keys, profile, timer}};
};

// ---- The part rule ----

struct PartCase {
    const char* name;
    std::vector<int> levels;  // of the parts, in order, from the start of a block
    int keyedAt;              // the part after which the line is keyed; -1: never
    int bar;                  // the level bar after the last part
};

class PartRule : public VoxParts, public ::testing::WithParamInterface<PartCase> {
public:
    // The parts of the case come back from a device that announces each, or that `judges` them.
    void Check(bool judges) {
        const PartCase& c = GetParam();
        Create();
        wave.judges = judges;
        int keyedAt = -1;
        for (size_t i = 0; i < c.levels.size(); ++i) {
            Part(c.levels[i]);
            if (keyedAt < 0 && frm.Transmitting()) keyedAt = static_cast<int>(i);
        }
        EXPECT_EQ(keyedAt, c.keyedAt);
        EXPECT_EQ(frm.view.micLevel, c.bar);
        EXPECT_TRUE(Queued());
    }
};

TEST_P(PartRule, ALoudPartKeysAtOnceAndTheBarShowsWholeBlocks) {
    Check(false);
}

// A device that judges the parts itself wakes the window only for a part that may key and at
// the end of each block; the window decides as it does with every part announced.
TEST_P(PartRule, ADeviceThatJudgesThePartsKeysAndShowsTheSame) {
    Check(true);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PartRule,
    ::testing::Values(
        PartCase{"FirstPartLoud", {50}, 0, 0}, PartCase{"EqualToTheSensitivity", {0, 0, 20}, 2, 0},
        PartCase{"JustBelowNeverKeys", {19, 19, 19, 19, 19, 19, 19, 19}, -1, 19},
        PartCase{"LastPartLoudKeysAsTheBlockEnds", {0, 0, 0, 0, 0, 0, 0, 40}, 7, 40},
        PartCase{"BarShowsTheLoudestPartOfTheBlock", {0, 60, 0, 0, 0, 0, 0, 5}, 1, 60},
        PartCase{"BarKeepsTheLastWholeBlock", {30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 30},
        PartCase{"SecondBlockLoudPart", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 70}, 10, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VoxParts, CaptureTakesPartsOnlyWhileVoxIsOn) {
    Create();
    EXPECT_EQ(wave.bufferBytes, kPartSamples);
    EXPECT_EQ(wave.behind.size() + 1, kPartsPerBlock);
    SetVox(false);
    EXPECT_EQ(wave.bufferBytes, kBlockSamples);
    EXPECT_TRUE(wave.behind.empty());
    // Whole blocks: one buffer is one block, shown as it comes.
    wave.ReturnPeak(64);
    frm.MMWimData();
    EXPECT_EQ(frm.view.micLevel, 50);
}

TEST_F(VoxParts, AJudgingDeviceWakesTheWindowOncePerQuietBlockAndAtOnceForALoudPart) {
    Create();
    wave.judges = true;
    QuietBlock();
    QuietBlock();
    EXPECT_EQ(wakes, 2);
    Part(19);
    Part(20);
    EXPECT_EQ(wakes, 3);
    EXPECT_TRUE(frm.Transmitting());
    // A higher sensitivity: each part queued again from now on wakes the window only above it
    // (the two handled at the keying were queued before, and wake at 20 once more).
    frm.view.SetSensitivity(60);
    for (uint32_t i = 2; i < kPartsPerBlock; ++i) Part(0);
    wakes = 0;
    QuietBlock();
    EXPECT_EQ(wakes, 1);
    wakes = 0;
    for (int level : {30, 30, 30, 30, 30, 30, 30}) Part(level);
    EXPECT_EQ(wakes, 0);
    Part(0);
    EXPECT_EQ(wakes, 1);
    EXPECT_EQ(frm.view.micLevel, 30);
}

// The release tick reads the bar, which holds the last whole block: a loud part of the block
// under way does not hold the line, and keys it again at once after the release.
TEST_F(VoxParts, AQuietBlockReleasesAtTheTickAsBefore) {
    Create();
    Part(50);
    ASSERT_TRUE(frm.Transmitting());
    for (int i = 1; i < 8; ++i) Part(50);
    frm.sTimer_DelayTimer();
    EXPECT_TRUE(frm.Transmitting());  // the block was loud

    QuietBlock();
    Part(60);  // the block under way is loud, the last whole one quiet
    frm.sTimer_DelayTimer();
    EXPECT_FALSE(frm.Transmitting());
    EXPECT_FALSE(timer.Running());
    Part(60);
    EXPECT_TRUE(frm.Transmitting());
}

// A keying that fails is reported once per held voice, not once per part: VOX keys again only
// after a whole quiet block.
TEST_F(VoxParts, AFailedKeyingWaitsForAQuietBlockNotAQuietPart) {
    Create();
    comm.FailOpen(ERROR_ACCESS_DENIED);
    EXPECT_THROW(Part(50), EComPort);
    comm.FailOpen(0);
    for (int i = 1; i < 8; ++i) EXPECT_NO_THROW(Part(i % 2 ? 0 : 50));
    Part(0);
    Part(50);  // quiet parts, yet the block they are in is loud: no keying
    EXPECT_FALSE(frm.Transmitting());
    for (int i = 2; i < 8; ++i) Part(0);
    QuietBlock();
    Part(50);
    EXPECT_TRUE(frm.Transmitting());
}

// ---- The input heard ----

TEST_F(VoxParts, TheChosenInputIsOpenedAndSaidToBeHeard) {
    Create("headset");
    EXPECT_EQ(wave.device, "headset");
    EXPECT_EQ(InLanguage(frm.view.micHeard, TLanguage::English), "Hears USB headset");
    frm.view.voxInput = "";
    frm.VoxInputChange();
    EXPECT_EQ(wave.device, "");
    EXPECT_TRUE(Queued());
    EXPECT_EQ(InLanguage(frm.view.micHeard, TLanguage::English),
              "Hears the default input (Radio codec)");
    EXPECT_TRUE(frm.view.voxInputStored);
}

// Never another input in place of the chosen one: absent at start, capture stays down with one
// report, the retries say nothing, and the input is heard once it is back.
TEST_F(VoxParts, AChosenInputAbsentAtStartIsWaitedForWithOneReport) {
    wave.inputs.inputs.pop_back();  // no headset
    try {
        Create("headset");
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), std::string(msg::kChosenInputAbsent) + "headset");
    }
    SetVox(true);
    EXPECT_FALSE(Queued());
    EXPECT_EQ(InLanguage(frm.view.micHeard, TLanguage::English),
              "Hears nothing: headset is not connected");
    for (int i = 0; i < 60; ++i) EXPECT_NO_THROW(frm.WatchTick());
    EXPECT_NO_THROW(frm.InputDevicesChanged());
    EXPECT_FALSE(Queued());
    EXPECT_EQ(wave.device, "headset");

    wave.inputs.inputs.push_back({"headset", "USB headset"});
    frm.InputDevicesChanged();
    ASSERT_TRUE(Queued());
    EXPECT_EQ(InLanguage(frm.view.micHeard, TLanguage::English), "Hears USB headset");
    Part(50);
    EXPECT_TRUE(frm.Transmitting());
}

// Unplugged while VOX holds the line: silence, one report naming it, the release at the tick,
// and no other input heard until it is back.
TEST_F(VoxParts, AChosenInputUnpluggedReleasesReportsOnceAndComesBack) {
    Create("headset");
    Part(50);
    ASSERT_TRUE(frm.Transmitting());
    wave.inputs.inputs.pop_back();
    wave.fail.insert("AddBuffer");
    wave.codes["AddBuffer"] = MMSYSERR_NODRIVER;
    int reports = 0;
    for (int i = 1; i < 8; ++i) {
        try {
            Part(90);
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), std::string(msg::kChosenInputAbsent) + "headset");
            ++reports;
        }
    }
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(frm.view.micLevel, 0);
    frm.sTimer_DelayTimer();
    EXPECT_FALSE(frm.Transmitting());
    wave.fail.clear();
    for (int i = 0; i < 60; ++i) EXPECT_NO_THROW(frm.WatchTick());
    EXPECT_FALSE(Queued());

    wave.inputs.inputs.push_back({"headset", "USB headset"});
    frm.InputDevicesChanged();
    ASSERT_TRUE(Queued());
    EXPECT_EQ(wave.device, "headset");
}

// The default input changes while VOX holds the line: capture moves to the new default, and a
// buffer the old stream handed back before the move is never heard.
TEST_F(VoxParts, ADefaultSwitchMovesCaptureAndTheOldInputIsNeverHeardAgain) {
    Create();
    Part(50);
    ASSERT_TRUE(frm.Transmitting());
    wave.calls.clear();
    wave.inputs.defaultName = "headset";
    frm.InputDevicesChanged();
    EXPECT_EQ(wave.Count("Open"), 1);
    EXPECT_EQ(InLanguage(frm.view.micHeard, TLanguage::English),
              "Hears the default input (USB headset)");
    // The notifications the stop posted find the new stream's buffers queued.
    for (int i = 0; i < 8; ++i) frm.MMWimData();
    EXPECT_EQ(wave.Count("AddBuffer"), static_cast<int>(kPartsPerBlock));
    // The new stream sends nothing for a while: the old input's level does not hold the line,
    // and a stream that has not begun is no stalled one.
    clock.now += 1000;
    EXPECT_NO_THROW(frm.sTimer_DelayTimer());
    EXPECT_FALSE(frm.Transmitting());

    wave.calls.clear();
    frm.InputDevicesChanged();  // the same default: nothing to do
    EXPECT_TRUE(wave.calls.empty());
}

// The default input unplugged: the new default is heard at once, without a report.
TEST_F(VoxParts, TheDefaultInputUnpluggedMovesToTheNewDefaultQuietly) {
    Create();
    wave.inputs = {{{"headset", "USB headset"}}, "headset"};
    wave.failOnce = "AddBuffer";
    wave.codes["AddBuffer"] = MMSYSERR_NODRIVER;
    EXPECT_NO_THROW(Part(0));
    EXPECT_TRUE(Queued());
    EXPECT_EQ(InLanguage(frm.view.micHeard, TLanguage::English),
              "Hears the default input (USB headset)");
}

TEST_F(VoxParts, TheMenuListsTheInputsAfreshAsItOpens) {
    Create();
    wave.inputs.inputs.push_back({"usb3", "Another mic"});
    frm.MicrophoneMenuOpens();
    EXPECT_EQ(frm.view.voxInputs, wave.inputs);
    wave.listed = false;  // the server went away
    frm.MicrophoneMenuOpens();
    EXPECT_TRUE(frm.view.voxInputs.inputs.empty());
}

// ---- Texts ----

TEST(MicrophoneMenu, DefaultFirstThenEachInputAndAnAbsentChoiceLast) {
    const TWaveInDevices two{{{"codec", "Radio codec"}, {"headset", ""}}, "codec"};
    using Items = std::vector<TMicItem>;
    const auto MicrophoneMenu = [](const TWaveInDevices& devices, const std::string& chosen) {
        Items items = brelvia::MicrophoneMenu(devices, chosen);
        for (TMicItem& i : items) i.caption = InLanguage(i.caption, TLanguage::English);
        return items;
    };
    EXPECT_EQ(MicrophoneMenu(two, ""), (Items{{"Default input (Radio codec)", "", true},
                                              {"Radio codec", "codec", false},
                                              {"headset", "headset", false}}));
    EXPECT_EQ(MicrophoneMenu(two, "headset")[2], (TMicItem{"headset", "headset", true}));
    EXPECT_EQ(MicrophoneMenu(two, "gone"), (Items{{"Default input (Radio codec)", "", false},
                                                  {"Radio codec", "codec", false},
                                                  {"headset", "headset", false},
                                                  {"gone (not connected)", "gone", true}}));
    EXPECT_EQ(MicrophoneMenu({}, ""), (Items{{"Default input", "", true}}));
}

TEST(HeardText, SaysWhichInputOrWhyNone) {
    const TWaveInDevices two{{{"codec", "Radio codec"}, {"headset", "USB headset"}}, "codec"};
    struct Case {
        const char* chosen;
        bool running;
        const char* text;
    };
    for (const Case& c : {Case{"", true, "Hears the default input (Radio codec)"},
                          Case{"headset", true, "Hears USB headset"},
                          Case{"", false, "Hears nothing"}, Case{"headset", false, "Hears nothing"},
                          Case{"gone", false, "Hears nothing: gone is not connected"}})
        EXPECT_EQ(InLanguage(HeardText(two, c.chosen, c.running), TLanguage::English), c.text)
            << c.chosen << c.running;
    EXPECT_EQ(InLanguage(HeardText({}, "", true), TLanguage::English), "Hears the default input");
    // In Russian, as the program makes them.
    EXPECT_EQ(HeardText(two, "gone", false), "Ничего не слышно: gone не подключён");
    EXPECT_EQ(brelvia::MicrophoneMenu(two, "gone").back().caption, "gone (не подключён)");
}

}  // namespace
}  // namespace brelvia
