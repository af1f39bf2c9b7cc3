#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/exception.h"
#include "settings/settings.h"
#include "tests/support/fake_profile.h"

namespace brelvia {
namespace {

using test::TFakeProfile;
using test::Trace;

// Builds the trace text of one write, so an expected trace checks section, key, value and order in
// a single comparison.
std::string W(const std::string& key, const std::string& value) {
    return "WriteString BRELVIA_SETUP " + key + "=" + value;
}

// Leaves hold to talk and the transmit time-out at their defaults, so a plain save of these
// settings makes exactly nine writes; tests for the optional keys set those fields themselves.
TSettings UserSettings() {
    TSettings s;
    s.commPort = "ttyUSB0";
    s.rts = true;
    s.dtr = false;
    s.hotKey = 13;
    s.minimizeOnStart = true;
    s.sensitivity = 7;
    s.delayLevel = 1250;
    s.left = -40;
    s.top = 300;
    return s;
}

TEST(SaveSettingsTest, WritesTheNineKeysInOrderThenFlushes) {
    TFakeProfile profile;
    SaveSettings(profile, UserSettings());
    const Trace expected = {W("CommPort", "ttyUSB0"),
                            W("RTS", "1"),
                            W("DTR", "0"),
                            W("HotKey", "13"),
                            W("MinimizeOnStart", "1"),
                            W("VOX_Sensitivity", "7"),
                            W("VOX_Delay_Level", "1250"),
                            W("Position_X", "-40"),
                            W("Position_Y", "300"),
                            "Flush"};
    EXPECT_EQ(profile.calls, expected);
}

// The key is written after the nine once the user chose hold to talk, or when the file had it
// (so that turning it off is kept); otherwise the file keeps its nine keys.
TEST(SaveSettingsTest, HoldToTalkIsWrittenOnlyWhenChosenOrAlreadyStored) {
    struct Row {
        bool hold, stored;
        const char* written;  // nullptr: not written
    };
    for (const Row& r : {Row{false, false, nullptr}, Row{true, false, "1"}, Row{false, true, "0"},
                         Row{true, true, "1"}}) {
        TFakeProfile profile;
        TSettings s = UserSettings();
        s.holdToTalk = r.hold;
        s.holdToTalkStored = r.stored;
        SaveSettings(profile, s);
        // Nine writes and the flush make ten calls at least; the assertion also keeps the size() -
        // 2 index below from wrapping round on a short trace.
        ASSERT_GE(profile.calls.size(), 10u);
        const std::string& beforeFlush = profile.calls[profile.calls.size() - 2];
        if (r.written)
            EXPECT_EQ(beforeFlush, W("HoldToTalk", r.written));
        else
            EXPECT_EQ(beforeFlush, W("Position_Y", "300"));
    }
}

// Likewise the transmit time-out, after hold to talk: an older file keeps its keys until the
// user chooses a time-out.
TEST(SaveSettingsTest, TransmitTimeoutIsWrittenOnlyWhenSetOrAlreadyStored) {
    struct Row {
        int seconds;
        bool stored;
        const char* written;  // nullptr: not written
    };
    for (const Row& r :
         {Row{0, false, nullptr}, Row{300, false, "300"}, Row{0, true, "0"}, Row{90, true, "90"}}) {
        TFakeProfile profile;
        TSettings s = UserSettings();
        // With hold to talk on, its key is always written, so the shortest trace has eleven calls
        // and HoldToTalk=1 is next to last when no time-out is written.
        s.holdToTalk = true;
        s.txTimeout = r.seconds;
        s.txTimeoutStored = r.stored;
        SaveSettings(profile, s);
        ASSERT_GE(profile.calls.size(), 11u);
        const std::string& beforeFlush = profile.calls[profile.calls.size() - 2];
        if (r.written)
            EXPECT_EQ(beforeFlush, W("TransmitTimeout", r.written));
        else
            EXPECT_EQ(beforeFlush, W("HoldToTalk", "1"));
    }
}

// A value the program cannot read goes back into the file as it stood, never as the default the
// program runs with; one it can read is written in its plain form.
TEST(SaveSettingsTest, UnreadableValuesAreWrittenBackAsTheyStand) {
    struct Row {
        const char* key;
        const char* stored;
        const char* written;
    };
    const Row rows[] = {
        {"TransmitTimeout", "2.5", "2.5"},
        {"TransmitTimeout", "1e1", "1e1"},
        {"TransmitTimeout", "99999999999", "99999999999"},
        {"TransmitTimeout", "5 min", "5 min"},
        {"TransmitTimeout", "$3C", "60"},
        {"TransmitTimeout", "-60", "0"},
        {"GpioPin", "9", "9"},
        {"GpioPin", "0", "0"},
        {"GpioPin", "four", "four"},
        {"GpioPin", "99999999999", "99999999999"},
        {"GpioPin", "$4", "4"},
        {"FootSwitch", "ttyUSB1 -cts power", "ttyUSB1 -cts power"},
        {"FootSwitch", "pedal on CTS", "pedal on CTS"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.key) + "=" + r.stored);
        TFakeProfile profile;
        profile.values[r.key] = r.stored;
        TSettings s;
        LoadSettings(profile, s);
        profile.values.clear();
        SaveSettings(profile, s);
        EXPECT_EQ(profile.values[r.key], r.written);
    }
}

TEST(SaveSettingsTest, NoPortAndNoHotKeyAreSavedEmptyAndMinusOne) {
    for (const int hotKey : {-1, 84}) {
        TFakeProfile profile;
        TSettings s = UserSettings();
        s.commPort.clear();
        s.hotKey = hotKey;
        SaveSettings(profile, s);
        EXPECT_EQ(profile.values["CommPort"], "");
        EXPECT_EQ(profile.values["HotKey"], "-1") << hotKey;
    }
}

TEST(SaveSettingsTest, FailedWriteRaisesAndStopsBeforeLaterKeysAndFlush) {
    TFakeProfile profile;
    profile.failKey = "HotKey";
    try {
        SaveSettings(profile, UserSettings());
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Unable to write to /cfg/brelvia/ptt.ini");
    }
    // HotKey is the fourth key, so just the three writes before it are in the trace: the refused
    // write is not recorded, and nothing follows it.
    const Trace expected = {W("CommPort", "ttyUSB0"), W("RTS", "1"), W("DTR", "0")};
    EXPECT_EQ(profile.calls, expected);
}

TEST(SaveSettingsTest, FailedFlushRaisesTheWriteError) {
    TFakeProfile profile;
    profile.fail.insert("Flush");
    try {
        SaveSettings(profile, UserSettings());
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Unable to write to /cfg/brelvia/ptt.ini");
    }
    // Nine writes plus the flush: the failing flush is recorded too, and it comes after every key
    // was written.
    EXPECT_EQ(profile.calls.size(), 10u);
}

TEST(SaveSettingsTest, SavedValuesLoadBackUnchanged) {
    TFakeProfile profile;
    const TSettings saved = UserSettings();
    SaveSettings(profile, saved);

    // Loading into a fresh object means the equality has to come from the stored text, including
    // the negative position.
    TSettings loaded;
    LoadSettings(profile, loaded);
    EXPECT_EQ(loaded, saved);
}

// The input VOX hears: an empty name (the default input) is a choice too, written once made or
// once the file has it, and read back as the same choice; a file without it is left without.
TEST(SaveSettingsTest, VoxInputIsWrittenOnlyWhenChosenOrAlreadyStoredAndLoadsBack) {
    struct Row {
        const char* name;
        bool stored;
        bool written;
    };
    for (const Row& r : {Row{"", false, false}, Row{"", true, true},
                         Row{"alsa_input.usb-Headset-00.mono-fallback", true, true}}) {
        TFakeProfile profile;
        TSettings s = UserSettings();
        s.voxInput = r.name;
        s.voxInputStored = r.stored;
        SaveSettings(profile, s);
        const std::string& beforeFlush = profile.calls[profile.calls.size() - 2];
        EXPECT_EQ(beforeFlush == W("VoxInput", r.name), r.written) << r.name;
        TSettings loaded;
        LoadSettings(profile, loaded);
        EXPECT_EQ(loaded.voxInput, r.name);
        EXPECT_EQ(loaded.voxInputStored, r.written);
    }
}

}  // namespace
}  // namespace brelvia
