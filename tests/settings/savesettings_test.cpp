#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/exception.h"
#include "recordingprofile.h"
#include "settings/settings.h"

namespace brelvia {
namespace {

using test::TRecordingProfile;
using Call = TRecordingProfile::Call;

Call W(const std::string& key, const std::string& value) {
    return {"write", "BRELVIA_SETUP", key, value};
}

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
    return view;
}

TEST(SaveSettingsTest, WritesTheNineKeysInOrderThenFlushes) {
    TRecordingProfile profile;
    SaveSettings(profile, UserView());
    const std::vector<Call> expected = {W("CommPort", "ttyUSB0"),
                                        W("RTS", "1"),
                                        W("DTR", "0"),
                                        W("HotKey", "13"),
                                        W("MinimizeOnStart", "1"),
                                        W("VOX_Sensitivity", "7"),
                                        W("VOX_Delay_Level", "1250"),
                                        W("Position_X", "-40"),
                                        W("Position_Y", "300"),
                                        {"flush", "", "", ""}};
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
        TRecordingProfile profile;
        TView view = UserView();
        view.holdToTalk = r.hold;
        view.holdToTalkStored = r.stored;
        SaveSettings(profile, view);
        ASSERT_GE(profile.calls.size(), 10u);
        const Call& beforeFlush = profile.calls[profile.calls.size() - 2];
        if (r.written)
            EXPECT_EQ(beforeFlush, W("HoldToTalk", r.written));
        else
            EXPECT_EQ(beforeFlush, W("Position_Y", "300"));
    }
}

TEST(SaveSettingsTest, NoPortAndNoHotKeyAreSavedEmptyAndMinusOne) {
    TRecordingProfile profile;
    TView view = UserView();
    view.ports.clear();
    view.portIndex = -1;
    view.hotKeyIndex = -1;
    SaveSettings(profile, view);
    EXPECT_EQ(profile.values["CommPort"], "");
    EXPECT_EQ(profile.values["HotKey"], "-1");
}

TEST(SaveSettingsTest, FailedWriteRaisesAndStopsBeforeLaterKeysAndFlush) {
    TRecordingProfile profile;
    profile.failOnKey = "HotKey";
    try {
        SaveSettings(profile, UserView());
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Unable to write to /cfg/brelvia/ptt.ini");
    }
    const std::vector<Call> expected = {W("CommPort", "ttyUSB0"), W("RTS", "1"), W("DTR", "0")};
    EXPECT_EQ(profile.calls, expected);
}

TEST(SaveSettingsTest, FailedFlushRaisesTheWriteError) {
    TRecordingProfile profile;
    profile.failFlush = true;
    try {
        SaveSettings(profile, UserView());
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Unable to write to /cfg/brelvia/ptt.ini");
    }
    EXPECT_EQ(profile.calls.size(), 10u);
}

TEST(SaveSettingsTest, SavedValuesLoadBackUnchanged) {
    TRecordingProfile profile;
    const TView saved = UserView();
    SaveSettings(profile, saved);

    TView loaded;
    loaded.ports = saved.ports;
    LoadSettings(profile, loaded);
    EXPECT_EQ(loaded.portName(), saved.portName());
    EXPECT_EQ(loaded.rtsChosen, saved.rtsChosen);
    EXPECT_EQ(loaded.dtrChosen, saved.dtrChosen);
    EXPECT_EQ(loaded.hotKeyIndex, saved.hotKeyIndex);
    EXPECT_EQ(loaded.minimizeOnStart, saved.minimizeOnStart);
    EXPECT_EQ(loaded.sensitivity, saved.sensitivity);
    EXPECT_EQ(loaded.delayLevel, saved.delayLevel);
    EXPECT_EQ(loaded.left, saved.left);
    EXPECT_EQ(loaded.top, saved.top);
    EXPECT_FALSE(loaded.voxOn);  // never kept
}

}  // namespace
}  // namespace brelvia
