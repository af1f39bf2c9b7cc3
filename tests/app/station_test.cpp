// The window's station: an amplifier on a USB interface's GPIO pin keyed before the chosen serial
// port, through the window's own press; the push-to-talk tail of the button and the hot key but
// not of VOX or the time-out; what is said of ptt.ini's station lines at the start, and what the
// save keeps of them.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/app/doubles.h"
#include "tests/support/fake_clock.h"
#include "tests/support/raised.h"

namespace brelvia::test {
namespace {

using File = std::map<std::string, std::string>;

struct StationRig : Doubles {
    explicit StationRig(File file) {
        ports.SetPorts({"ttyUSB0", "ttyUSB1"});
        hid.nodes = {{"hidraw3", 0x0d8c, 0x013c}};
        profile.exists = true;
        file.emplace("CommPort", "ttyUSB0");
        file.emplace("DTR", "0");
        file.emplace("RTS", "1");
        profile.values = file;
        comm.ShareLog(log);
        hid.ShareLog(log);
        frm.SetClock(clock);
        start = Raised([&] { frm.FormCreate(); });
        log.clear();
    }
    // The hardware's calls that key and release: the pin's reports, the port's lines.
    Trace Lines() const {
        Trace lines;
        for (const std::string& c : log)
            if (c.rfind("Write", 0) == 0 || c.rfind("EscapeCommFunction", 0) == 0 ||
                c.rfind("CreateFile", 0) == 0 || c.rfind("CloseHandle", 0) == 0)
                lines.push_back(c);
        return lines;
    }
    // Lets the sequence timer's wait pass; the front-end hands its tick to KeyerDone.
    void Tick(int ms) {
        clock.now += ms;
        sequence.running = false;
        frm.KeyerDone();
    }
    std::string Press() {
        return Raised([&] { frm.btnPTTClick(); });
    }
    Trace log;
    TFakeClock clock;
    Kinds kinds{*this};
    TfrmMain frm{
        TServices{comm, ports, wave, keys, profile, timer, kinds.List(), &guard, &sequence}};
    std::string start;
};

// The amplifier keys first and the port 25 ms later; the release drops the port first and the
// amplifier 40 ms later. "On AIR" from the amplifier's keying to its release.
TEST(WindowStation, KeysTheAmplifierFirstAndReleasesItLast) {
    StationRig r(File{{"Output1", "gpio:hidraw3 lead 25 tail 40"}});
    ASSERT_EQ(r.start, "");
    EXPECT_EQ(r.Press(), "");
    EXPECT_EQ(r.Lines(), (Trace{"Write 00 00 04 04 00"}));
    EXPECT_EQ(r.frm.view.pttCaption, kCaptionKeyed) << "on the air with the amplifier";
    EXPECT_EQ(r.sequence.calls.back(), "Start 25");
    r.log.clear();
    r.Tick(25);
    EXPECT_EQ(r.Lines().front(), "CreateFile \\\\.\\ttyUSB0");
    EXPECT_EQ(r.Lines().back(), "EscapeCommFunction CLRDTR");

    r.log.clear();
    EXPECT_EQ(r.Press(), "");
    EXPECT_EQ(r.Lines().back(), "CloseHandle");
    EXPECT_EQ(r.hid.Count("Write"), 0) << "the amplifier waits its tail";
    EXPECT_EQ(r.frm.view.pttCaption, kCaptionKeyed);
    EXPECT_EQ(r.sequence.calls.back(), "Start 40");
    r.Tick(40);
    EXPECT_EQ(r.Lines().back(), "Write 00 00 00 04 00");
    EXPECT_EQ(r.frm.view.pttCaption, kCaptionReleased);
    EXPECT_FALSE(r.frm.Transmitting());
}

// Every trigger keys the whole station, the amplifier first: the button, the hot key as a
// toggle and held to talk, VOX. The button's and the hot key's releases wait the push-to-talk
// tail; VOX's its own delay only.
TEST(WindowStation, EveryTriggerKeysTheAmplifierFirstAndOnlyTheButtonAndHotKeyWaitTheTail) {
    enum class T { Button, HotKey, Hold, Vox };
    for (T trigger : {T::Button, T::HotKey, T::Hold, T::Vox}) {
        SCOPED_TRACE(static_cast<int>(trigger));
        StationRig r(File{{"Output1", "gpio:hidraw3 lead 25"},
                          {"PttTail", "200"},
                          {"HoldToTalk", trigger == T::Hold ? "1" : "0"}});
        ASSERT_EQ(r.start, "");
        const int esc = 0x1B;
        auto hotKey = [&](bool down) {
            r.keys.state[esc] = static_cast<int16_t>(down ? 0x8000 : 0);
            r.frm.sTimerTimer();
        };
        auto block = [&](int peak) {
            r.wave.ReturnPeak(peak);
            r.frm.MMWimData();
        };
        if (trigger == T::Vox) {
            r.frm.view.voxOn = true;
            r.frm.cbEnabledVOXClick();
        }
        switch (trigger) {
            case T::Button:
                r.Press();
                break;
            case T::HotKey:
            case T::Hold:
                hotKey(true);
                break;
            case T::Vox:
                block(100);
                break;
        }
        EXPECT_EQ(r.Lines(), (Trace{"Write 00 00 04 04 00"})) << "the amplifier first";
        r.Tick(25);
        EXPECT_EQ(r.comm.Count("CreateFile"), 1);
        r.log.clear();
        switch (trigger) {
            case T::Button:
                r.Press();
                break;
            case T::HotKey:
                hotKey(false);
                hotKey(true);
                break;
            case T::Hold:
                hotKey(false);
                break;
            case T::Vox:
                // Quiet blocks past VOX's own delay, each with its release tick.
                for (int i = 0; i < 15 && r.frm.Transmitting(); ++i) {
                    r.clock.now += 100;
                    block(0);
                    r.frm.sTimer_DelayTimer();
                }
                break;
        }
        const bool tail = trigger != T::Vox;
        EXPECT_EQ(r.log.empty(), tail) << "released at once only by VOX";
        if (tail) r.Tick(200);
        EXPECT_EQ(r.Lines().back(), "Write 00 00 00 04 00");
        EXPECT_FALSE(r.frm.Transmitting());
    }
}

// A close while the station is keyed waits for the whole release, tails and all, then ends.
TEST(WindowStation, ACloseWaitsForTheWholeReleaseThenEnds) {
    StationRig r(File{{"Output1", "gpio:hidraw3 tail 40"}});
    r.Press();
    EXPECT_FALSE(r.frm.FormClose()) << "the amplifier waits its tail";
    EXPECT_EQ(r.comm.Count("CloseHandle"), 1);
    EXPECT_FALSE(r.frm.CloseWanted());
    r.Tick(40);
    EXPECT_EQ(r.Lines().back(), "Write 00 00 00 04 00");
    EXPECT_TRUE(r.frm.CloseWanted());
    EXPECT_TRUE(r.frm.FormClose());
}

// The push-to-talk tail holds a release by the button (and a press meanwhile keeps the line);
// the transmit time-out releases at once.
TEST(WindowStation, ThePushToTalkTailHoldsTheButtonsReleaseNotTheTimeOuts) {
    StationRig r(File{{"PttTail", "300"}, {"TransmitTimeout", "60"}});
    r.Press();
    r.log.clear();
    r.Press();
    EXPECT_TRUE(r.Lines().empty()) << "still keyed for the tail";
    EXPECT_EQ(r.frm.view.pttCaption, kCaptionKeyed);
    r.Press();  // during the tail: the release is cancelled
    r.Tick(300);
    EXPECT_TRUE(r.Lines().empty());
    EXPECT_TRUE(r.frm.Transmitting());

    r.clock.now += 60 * 1000;
    r.frm.WatchTick();
    EXPECT_EQ(r.Lines().back(), "CloseHandle") << "the time-out waits no tail";
    EXPECT_FALSE(r.frm.Transmitting());
}

// What the start says of the station's lines: each line that cannot be read, repeats an
// output, or names the window's own target, in one report naming it; the save writes every
// line back as it stood. The outputs left are keyed as usual.
TEST(WindowStation, TheStartReportsEachRefusedLineOnceAndTheSaveKeepsThem) {
    StationRig r(File{{"Output1", "gpio:hidraw3"},
                      {"Output2", "ttyUSB1 RTS lead soon"},
                      {"Output3", "gpio:hidraw3 GPIO2"},
                      {"Output4", "ttyUSB0"},
                      {"PttTail", "long"}});
    EXPECT_EQ(r.start, std::string(msg::kOutputUnread) + "Output2=ttyUSB1 RTS lead soon\n" +
                           msg::kOutputTwice + "Output3=gpio:hidraw3 GPIO2\n" +
                           msg::kOutputIsTarget + "Output4=ttyUSB0\n" + msg::kOutputUnread +
                           "PttTail=long");
    r.Press();
    EXPECT_EQ(r.hid.Count("Write"), 1);
    EXPECT_EQ(r.Lines().back(), "EscapeCommFunction CLRDTR") << "the port keyed at once";
    EXPECT_TRUE(r.frm.view.trayMessage.empty()) << "said at the start, not again";
    r.Press();
    r.profile.values.clear();
    ASSERT_TRUE(r.frm.FormClose());
    EXPECT_EQ(r.profile.values["Output2"], "ttyUSB1 RTS lead soon");
    EXPECT_EQ(r.profile.values["Output4"], "ttyUSB0");
    EXPECT_EQ(r.profile.values["PttTail"], "long");
    EXPECT_EQ(r.profile.values.count("Output5"), 0u) << "no key the file did not have";
}

// The window's target changed to one an output names: that output is left out of the keying,
// said once in the tray.
TEST(WindowStation, AnOutputThatBecameTheWindowsTargetIsLeftOutAndSaidOnce) {
    StationRig r(File{{"Output1", "ttyUSB1 lead 25"}});
    ASSERT_EQ(r.start, "");
    r.frm.view.portIndex = 1;  // ttyUSB1
    r.Press();
    EXPECT_EQ(r.frm.view.trayMessage,
              std::string(msg::kOutputIsTarget) + "Output1=ttyUSB1 lead 25");
    EXPECT_EQ(r.comm.Count("CreateFile"), 1);
    EXPECT_TRUE(r.frm.Transmitting());
    r.Press();
    const unsigned said = r.frm.view.trayMessageCount;
    r.Press();
    EXPECT_EQ(r.frm.view.trayMessageCount, said);
}

}  // namespace
}  // namespace brelvia::test
