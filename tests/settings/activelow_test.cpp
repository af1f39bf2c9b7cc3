// ActiveLow in ptt.ini: what each stored text reads as, and what the next save writes back.
#include <gtest/gtest.h>

#include <string>

#include "settings/settings.h"
#include "tests/support/fake_profile.h"

namespace brelvia {
namespace {

using test::TFakeProfile;

// A text read keys those lines low and is written back in its plain form; one that cannot be
// read keys none low and is written back as it stands; an absent or empty key is not written.
TEST(ActiveLowSetting, EachStoredTextReadsAsItsLinesAndIsWrittenBackOnlyWhenStored) {
    struct Row {
        const char* stored;  // nullptr: no such key
        TActiveLow lines;
        const char* unread;
        const char* written;  // nullptr: not written
    };
    const Row rows[] = {
        {nullptr, {}, "", nullptr},
        {"", {}, "", nullptr},
        {"RTS", {true, false, false}, "", "RTS"},
        {"dtr", {false, true, false}, "", "DTR"},
        {"Gpio", {false, false, true}, "", "GPIO"},
        {"DTR, rts", {true, true, false}, "", "RTS,DTR"},
        {"GPIO,RTS,DTR,RTS", {true, true, true}, "", "RTS,DTR,GPIO"},
        {"RTS;DTR", {}, "RTS;DTR", "RTS;DTR"},
        {"CTS", {}, "CTS", "CTS"},
        {"RTS,", {}, "RTS,", "RTS,"},
        {",DTR", {}, ",DTR", ",DTR"},
        {"RTS DTR", {}, "RTS DTR", "RTS DTR"},
        {"-DTR", {}, "-DTR", "-DTR"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stored ? r.stored : "absent");
        TFakeProfile profile;
        if (r.stored) profile.values[kActiveLowKey] = r.stored;
        TSettings s;
        LoadSettings(profile, s);
        EXPECT_EQ(s.activeLow, r.lines);
        EXPECT_EQ(s.activeLowUnread, r.unread);
        profile.values.clear();
        SaveSettings(profile, s);
        if (r.written) {
            EXPECT_EQ(profile.values[kActiveLowKey], r.written);
        } else {
            EXPECT_FALSE(profile.values.contains(kActiveLowKey));
        }
    }
}

TEST(ActiveLowSetting, TheTextWrittenReadsBackAsTheSameLines) {
    for (int bits = 0; bits < 8; ++bits) {
        const TActiveLow lines{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
        TActiveLow back{true, true, true};
        EXPECT_TRUE(ParseActiveLow(ActiveLowText(lines), back)) << bits;
        EXPECT_EQ(back, lines) << bits;
    }
}

}  // namespace
}  // namespace brelvia
