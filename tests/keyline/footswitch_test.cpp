// The foot switch: its value in ptt.ini, which level of its line is a press, the debounce of a
// bouncing contact, and what its presses do to the station's toggle (with VOX, with the line
// keyed by something else, with its port gone).
#include "keyline/footswitch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyline/commapi.h"

namespace brelvia {
namespace {

// Each row is read and, if it was taken, written back in one normal form: "  ttyS4   -ri  " loses
// its extra spaces and returns as "ttyS4 -RI". One leading minus sets activeLow and a trailing
// "power" sets power. A second minus or any other word refuses the whole value.
TEST(FootSwitchValue, ReadAndWrittenBack) {
    const struct {
        const char* text;
        bool read;
        TStatusLine line;
        bool low, power;
        const char* back;
    } rows[] = {
        {"ttyUSB1 CTS", true, TStatusLine::Cts, false, false, "ttyUSB1 CTS"},
        {"ttyUSB0 -DSR", true, TStatusLine::Dsr, true, false, "ttyUSB0 -DSR"},
        {"ttyUSB1 dcd power", true, TStatusLine::Dcd, false, true, "ttyUSB1 DCD power"},
        {"  ttyS4   -ri  ", true, TStatusLine::Ri, true, false, "ttyS4 -RI"},
        {"ttyUSB1", false, {}, false, false, ""},
        {"ttyUSB1 RTS", false, {}, false, false, ""},
        {"ttyUSB1 CTS powered", false, {}, false, false, ""},
        {"ttyUSB1 CTS power more", false, {}, false, false, ""},
        {"ttyUSB1 --CTS", false, {}, false, false, ""},
        {"", false, {}, false, false, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        TFootSwitchSpec setup;
        ASSERT_EQ(ParseFootSwitch(r.text, setup), r.read);
        // A refused row ends here: what ParseFootSwitch leaves in setup after a refusal is not
        // pinned down.
        if (!r.read) continue;
        EXPECT_EQ(setup.line, r.line);
        EXPECT_EQ(setup.activeLow, r.low);
        EXPECT_EQ(setup.power, r.power);
        EXPECT_EQ(FootSwitchText(setup), r.back);
    }
}

TEST(FootSwitchValue, PolarityOfEachLine) {
    const struct {
        TStatusLine line;
        uint32_t bit;
    } lines[] = {{TStatusLine::Cts, MS_CTS_ON},
                 {TStatusLine::Dsr, MS_DSR_ON},
                 {TStatusLine::Dcd, MS_RLSD_ON},
                 {TStatusLine::Ri, MS_RING_ON}};
    // Taking one bit out of the full mask gives the reading in which the other three lines are on.
    // An active-high switch must read that as released and an active-low one as pressed, so
    // comparing the whole status with zero would not pass.
    const uint32_t all = MS_CTS_ON | MS_DSR_ON | MS_RLSD_ON | MS_RING_ON;
    for (const auto& l : lines) {
        SCOPED_TRACE(l.bit);
        TFootSwitchSpec high{"p", l.line, false, false};
        TFootSwitchSpec low{"p", l.line, true, false};
        EXPECT_TRUE(SwitchPressed(l.bit, high));
        EXPECT_FALSE(SwitchPressed(all & ~l.bit, high)) << "the other lines do not count";
        EXPECT_FALSE(SwitchPressed(l.bit, low));
        EXPECT_TRUE(SwitchPressed(all & ~l.bit, low));
    }
}

// Readings (µs, level) of a contact, and what is passed on: the first change at once, then
// nothing for the quiet time; what the line is when that is over is passed on if it differs.
TEST(SwitchDebounce, BouncingContactCountsOncePerPress) {
    struct Reading {
        int64_t at;
        bool level;
        int pass;  // -1 nothing, 0 released, 1 pressed
    };
    const struct {
        const char* name;
        std::vector<Reading> readings;
    } cases[] = {
        {"the first reading is passed on", {{0, false, 0}}},
        {"a press and its bounce",
         {{0, false, 0},
          {10000, true, 1},
          {10300, false, -1},
          {10600, true, -1},
          {15000, true, -1}}},
        {"a bounce that ends up where it started: nothing more",
         {{0, true, 1}, {100, false, -1}, {4000, true, -1}}},
        {"a tap shorter than the quiet time: released when it is over",
         {{0, false, 0}, {10000, true, 1}, {11000, false, -1}, {14000, false, 0}}},
        {"the quiet time over, each change counts at once",
         {{0, false, 0}, {10000, true, 1}, {20000, false, 0}, {30000, true, 1}}},
        {"the same level again is nothing", {{0, true, 1}, {9000, true, -1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TSwitchDebounce d;
        // In the short tap the press at 10000 passes and starts the quiet time, the release at
        // 11000 is held back, and the reading at 14000 passes it on. The table thus needs
        // kFootSwitchDebounceUs to be above 1000 and at most 4000.
        for (const Reading& r : c.readings) {
            const auto passed = d.Seen(r.level, r.at);
            // Seen returns an empty optional when nothing is passed on, which becomes -1 here; a
            // level that is passed on becomes 0 or 1.
            EXPECT_EQ(passed ? int{*passed} : -1, r.pass) << "at " << r.at;
        }
    }
}

TEST(SwitchDebounce, AReadingIsDueWhenTheQuietTimeEndsAndAfterAnUnplugAtOnce) {
    TSwitchDebounce d;
    d.Seen(false, 0);
    // QuietUntil is the time at which the line must be read again even if no change arrives, since
    // a level held back in the quiet time would otherwise be lost. It is 0 when no such reading is
    // due.
    EXPECT_EQ(d.QuietUntil(), kFootSwitchDebounceUs);
    d.Seen(false, kFootSwitchDebounceUs);
    EXPECT_EQ(d.QuietUntil(), 0) << "nothing changed: wait for the next change";
    d.Seen(true, 50000);
    // Without the reset the next reading would give nothing, as it comes 1 µs into the quiet time
    // and repeats the level already passed on.
    d.Reset();
    EXPECT_EQ(d.Seen(true, 50001), std::optional<bool>(true)) << "back: what it is now counts";
}

// The toggle as the station has it: a press keys (wanted), the next press releases.
struct Toggle {
    bool wanted = false;
    std::vector<std::string> presses;
    // Both functions capture this object's address, so a Toggle must outlive the rule that was
    // given them. The tests declare it first for that reason.
    TPushToTalk Ptt() {
        return {[this] {
                    wanted = !wanted;
                    presses.push_back(wanted ? "key" : "release");
                },
                [this] { return wanted; }};
    }
};

TEST(FootSwitchRule, WhatEachChangeDoes) {
    enum Act { Down, Up, DownVox, UpVox, Button, Gone, Back };
    const struct {
        const char* name;
        std::vector<Act> acts;
        std::vector<std::string> presses;
    } cases[] = {
        {"held: keyed while down", {Down, Up}, {"key", "release"}},
        {"with VOX enabled it does nothing", {DownVox, UpVox}, {}},
        {"VOX switched on while held: its coming up still releases",
         {Down, UpVox},
         {"key", "release"}},
        {"keyed by the button first: held from then on", {Button, Down, Up}, {"key", "release"}},
        {"released by the button while held: coming up releases nothing",
         {Down, Button, Up},
         {"key", "release"}},
        {"the port gone while held: released once", {Down, Gone, Gone, Up}, {"key", "release"}},
        {"gone while released: nothing", {Gone, Back, Down}, {"key"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Toggle t;
        TFootSwitchRule rule(t.Ptt());
        for (Act a : c.acts) {
            // The second argument tells whether VOX is enabled at that moment. It stops a press
            // from keying, but not the release of a keying the switch already holds: Down then
            // UpVox still gives "key", "release".
            if (a == Down || a == DownVox) rule.Pressed(true, a == DownVox);
            if (a == Up || a == UpVox) rule.Pressed(false, a == UpVox);
            // The button goes past the rule, which can learn of it only by asking whether keying
            // is wanted. In Down, Button, Up a rule that toggled blindly on Up would add a third
            // press, "key".
            if (a == Button) t.Ptt().toggle();
            if (a == Gone) rule.Gone();
            if (a == Back) rule.Back();
        }
        EXPECT_EQ(t.presses, c.presses);
    }
}

TEST(FootSwitchRule, AwayUntilBackOrAChange) {
    Toggle t;
    TFootSwitchRule rule(t.Ptt());
    EXPECT_FALSE(rule.Away());
    rule.Gone();
    EXPECT_TRUE(rule.Away()) << "said once: the next Gone finds it away already";
    rule.Back();
    EXPECT_FALSE(rule.Away());
}

}  // namespace
}  // namespace brelvia
