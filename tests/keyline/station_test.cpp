// The station over three outputs (an amplifier, a coax relay, the radio): the order and the waits
// of a keying and a release, what shows on the air, a press at every point of a sequence, a
// failure part-way, a release not confirmed, a target gone, the push-to-talk tail, and a radio
// that answers later (the real TAsyncKeyer on a worker that runs when the test says).
#include "keyline/station.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "keyline/keyer_async.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_keyer.h"
#include "tests/support/fake_timer.h"
#include "tests/support/fake_worker.h"
#include "tests/support/raised.h"

namespace brelvia::test {
namespace {

using S = TOutputState;

struct Rig {
    explicit Rig(bool radioLater = false) : radioLater(radioLater) {
        timer.running = false;
        for (TFakeKeyer* k : {&amp, &relay, &radio}) k->ShareLog(log);
        amp.name = "amp";
        relay.name = "relay";
        radio.name = "radio";
    }
    ~Rig() { worker.RunAll(); }

    Trace log;
    TFakeKeyer amp, relay, radio;
    TFakeWorker worker;
    TAsyncKeyer radioOnWorker{radio, worker};
    bool radioLater;
    TFakeTimer timer;
    TFakeClock clock;
    IClock* clockRef = &clock;
    std::vector<int> slept;
    TStation station{timer, clockRef, [this](int ms) { slept.push_back(ms); }};

    static TStationOutput Out(IKeyer& keyer, const char* device, int lead, int tail) {
        TStationOutput o;
        o.keyer = &keyer;
        o.request.target.device = device;
        o.leadMs = lead;
        o.tailMs = tail;
        return o;
    }
    // amp: lead 25, tail 40; relay: lead 10, tail 5; the radio last.
    std::vector<TStationOutput> Outputs() {
        return {Out(amp, "amp", 25, 40), Out(relay, "relay", 10, 5),
                Out(radioLater ? static_cast<IKeyer&>(radioOnWorker) : radio, "radio", 0, 0)};
    }
    std::string Key() {
        return Track(Raised([&] { station.Key(Outputs()); }));
    }
    std::string Release(int tail = 0) {
        return Track(Raised([&] { station.Release(tail); }));
    }
    std::string Press() {
        return Track(Raised([&] { station.TurnWish(); }));
    }
    // The worker's jobs end, or the timer ticks: the front-end hands it on.
    std::string Answer() {
        worker.RunAll();
        TOutput::TFollow follow = TOutput::TFollow::Nothing;
        return Track(Raised([&] { station.Answered(follow, false); }));
    }
    std::string Watch() {
        return Track(Raised([&] { station.Watch(); }));
    }
    // Lets `ms` pass, a millisecond at a time; the timer ticks once its wait is over.
    void Pass(int ms) {
        for (int i = 0; i < ms; ++i) {
            ++clock.now;
            if (timer.running && clock.now >= dueAt) Answer();
        }
    }
    // Lets time pass until nothing waits on the timer, answering the worker as it goes.
    void Settle() {
        for (int i = 0; i < 20 && (timer.running || station.OutputBusy()); ++i) {
            if (timer.running) clock.now = dueAt;
            Answer();
        }
    }
    // When the timer was last started, its tick is due that much later.
    std::string Track(std::string report) {
        if (timer.calls.size() != seen) {
            seen = timer.calls.size();
            if (Started() >= 0 && timer.calls.back().rfind("Start ", 0) == 0)
                dueAt = clock.now + Started();
        }
        return report;
    }
    size_t seen = 0;
    int64_t dueAt = 0;
    int Started() const {
        for (auto it = timer.calls.rbegin(); it != timer.calls.rend(); ++it)
            if (it->rfind("Start ", 0) == 0) return std::stoi(it->substr(6));
        return -1;
    }
    // What is keyed, or may be, first to last: "110" for amp and relay.
    std::string Up() const {
        std::string up;
        for (size_t i = 0; i < station.Count(); ++i)
            up += station.StateOf(i) == S::Released ? '0' : '1';
        return up;
    }
};

// Keyed in order, each lead waited from the keying before; released in reverse, each tail
// waited from the release after. "On AIR" from the first keying to the last release.
TEST(Station, KeysInOrderWithLeadsAndReleasesInReverseWithTails) {
    Rig r;
    EXPECT_EQ(r.Key(), "");
    EXPECT_EQ(r.log, (Trace{"Key amp"}));
    EXPECT_TRUE(r.station.ShowsKeyed());
    EXPECT_EQ(r.Started(), 25);
    r.Pass(24);
    EXPECT_EQ(r.log.size(), 1u) << "the lead is not over";
    r.Pass(1);
    EXPECT_EQ(r.log.back(), "Key relay");
    EXPECT_EQ(r.Started(), 10);
    r.Pass(10);
    EXPECT_EQ(r.log.back(), "Key radio");
    EXPECT_EQ(r.station.State(), S::Keyed);
    EXPECT_FALSE(r.station.Busy());

    r.log.clear();
    EXPECT_EQ(r.Release(), "");
    EXPECT_EQ(r.log, (Trace{"Release radio"}));
    EXPECT_EQ(r.Started(), 5);
    r.Pass(5);
    EXPECT_EQ(r.log.back(), "Release relay");
    EXPECT_EQ(r.Started(), 40);
    EXPECT_TRUE(r.station.ShowsKeyed()) << "the amplifier is still keyed";
    r.Pass(39);
    EXPECT_EQ(r.log.size(), 2u);
    r.Pass(1);
    EXPECT_EQ(r.log.back(), "Release amp");
    EXPECT_EQ(r.station.State(), S::Released);
    EXPECT_FALSE(r.station.ShowsKeyed());
    EXPECT_FALSE(r.station.Busy());
}

// A press at any point of a keying or a release turns the sequence once, and an adapter may
// be pulled out and put back at any point: whatever comes, no output keys while one after it
// is keyed, and the end follows the presses (released after a target has gone).
TEST(Station, APressAnywhereTurnsTheSequenceAndNoOutputKeysBeforeOneKeyedAfterIt) {
    for (bool later : {false, true}) {
        std::mt19937 random(later ? 7 : 3);
        for (int run = 0; run < 200; ++run) {
            Rig r(later);
            bool wanted = true;
            r.Key();
            std::string before = r.Up();
            for (int step = 0; step < 16; ++step) {
                switch (random() % 5) {
                    case 0:
                        if (r.station.Busy()) {
                            r.Press();
                            wanted = !wanted;
                        } else if (r.station.ShowsKeyed()) {
                            r.Release();
                            wanted = false;
                        } else {
                            r.Key();
                            wanted = true;
                        }
                        break;
                    case 1:
                        r.Pass(7);
                        break;
                    case 2:
                        r.amp.gone = !r.amp.gone;
                        if (!r.Watch().empty()) wanted = false;
                        break;
                    default:
                        r.Answer();
                }
                const std::string up = r.Up();
                for (size_t i = 0; i < up.size(); ++i) {
                    if (up[i] == '1' && (i >= before.size() || before[i] == '0')) {
                        ASSERT_EQ(before.find('1', i + 1), std::string::npos)
                            << before << " -> " << up << ", run " << run;
                    }
                }
                before = up;
            }
            r.amp.gone = false;
            r.Settle();
            EXPECT_EQ(r.Up(), wanted ? "111" : "000") << "run " << run;
            EXPECT_EQ(r.station.State(), wanted ? S::Keyed : S::Released);
        }
    }
}

// One output that cannot be keyed: what is keyed is released in reverse, reported once, and
// the station is released. The same when the radio refuses later, from the worker.
TEST(Station, AFailurePartWayReleasesWhatIsKeyedInReverseAndReportsOnce) {
    struct Row {
        bool later;
        const char* failing;
        Trace keyed;  // keyings and releases after the first keying
    };
    for (const Row& row :
         {Row{false, "Key relay", {"Key amp", "Key relay", "Release amp"}},
          Row{false,
              "Key radio",
              {"Key amp", "Key relay", "Key radio", "Release relay", "Release amp"}},
          Row{true,
              "Key radio",
              {"Key amp", "Key relay", "Key radio", "Release relay", "Release amp"}}}) {
        Rig r(row.later);
        r.amp.fail = r.relay.fail = r.radio.fail = {row.failing};
        std::vector<std::string> reports;
        reports.push_back(r.Key());
        for (int i = 0; i < 10 && (r.timer.running || r.station.OutputBusy()); ++i) {
            if (r.timer.running) r.clock.now = r.dueAt;
            reports.push_back(r.Answer());
        }
        std::erase(reports, "");
        EXPECT_EQ(reports, (std::vector<std::string>{"keying failed"})) << row.failing;
        EXPECT_EQ(r.log, row.keyed) << row.failing;
        EXPECT_EQ(r.station.State(), S::Released) << row.failing;
        EXPECT_FALSE(r.station.Wanted()) << row.failing;
    }
}

// The radio's release not confirmed: the amplifier and the relay stay keyed (the radio may be
// sending), the window shows it, the watch tries again, and the rest follows once confirmed.
TEST(Station, AReleaseNotConfirmedHoldsTheOutputsBeforeItKeyed) {
    Rig r;
    r.Key();
    r.Settle();
    r.radio.mayTransmit = true;
    r.radio.fail = {"Release radio"};
    EXPECT_EQ(r.Release(), "release failed");
    EXPECT_EQ(r.Up(), "111");
    EXPECT_EQ(r.station.State(), S::Unconfirmed);
    EXPECT_TRUE(r.station.ShowsKeyed());
    EXPECT_FALSE(r.station.Busy());
    EXPECT_EQ(r.Watch(), "") << "tried again quietly";
    EXPECT_EQ(r.Up(), "111");
    r.radio.fail.clear();
    EXPECT_EQ(r.Watch(), "");
    r.Settle();
    EXPECT_EQ(r.Up(), "000");
    EXPECT_EQ(r.amp.Count("Key"), 3) << "never keyed again by itself";
}

// A target gone while keyed (the amplifier's adapter pulled out): the whole station is
// released, one report, and nothing keys again without a press.
TEST(Station, ATargetGoneReleasesTheWholeStationOnce) {
    Rig r;
    r.Key();
    r.Settle();
    r.amp.gone = true;
    EXPECT_EQ(r.Watch(), "target gone");
    r.Settle();
    EXPECT_EQ(r.Up(), "000");
    EXPECT_FALSE(r.station.Wanted());
    EXPECT_EQ(r.amp.Count("Key"), 3);
}

// The amplifier gone while the rest is keyed, and a press while the rest is being released:
// the amplifier keys again only once nothing after it is keyed, so its relay never switches
// under the radio's power.
TEST(Station, APressAfterATargetWentKeysItOnlyOnceNothingAfterItIsKeyed) {
    Rig r;
    r.Key();
    r.Settle();
    r.amp.gone = true;
    r.Watch();
    EXPECT_EQ(r.Up(), "010") << "the radio released, the relay waits its tail";
    r.amp.gone = false;
    r.log.clear();
    r.Press();
    EXPECT_EQ(r.log, (Trace{})) << "nothing keyed while the relay is";
    r.Settle();
    EXPECT_EQ(r.log, (Trace{"Release relay", "Key amp", "Key relay", "Key radio"}));
}

// The push-to-talk tail: everything stays keyed that long, a press meanwhile keeps it keyed,
// and a release without a tail (the transmit time-out) releases at once.
TEST(Station, ThePushToTalkTailHoldsTheReleaseAndAPressCancelsIt) {
    Rig r;
    r.Key();
    r.Settle();
    r.log.clear();
    r.Release(300);
    EXPECT_TRUE(r.station.Busy());
    EXPECT_FALSE(r.station.Wanted()) << "a press now keys again";
    EXPECT_EQ(r.Started(), 300);
    r.Pass(299);
    EXPECT_TRUE(r.log.empty());
    r.Press();
    EXPECT_FALSE(r.station.Busy());
    EXPECT_EQ(r.station.State(), S::Keyed);
    r.Pass(10);
    EXPECT_TRUE(r.log.empty()) << "the cancelled release never comes";

    r.Release(300);
    r.Pass(100);
    r.Release(0);
    EXPECT_EQ(r.log, (Trace{"Release radio"})) << "at once";
    r.Settle();
    EXPECT_EQ(r.Up(), "000");
}

// A radio that answers later: the lead after it and the tail before the relay count from its
// answer, not from the request.
TEST(Station, WaitsCountFromTheAnswerOfARadioThatAnswersLater) {
    Rig r(true);
    r.Key();
    r.Pass(25);
    r.Pass(10);
    EXPECT_TRUE(r.station.OutputBusy());
    r.clock.now += 500;
    r.Answer();
    EXPECT_EQ(r.station.State(), S::Keyed);
    r.Release();
    EXPECT_EQ(r.amp.Count("Release relay"), 0);
    r.clock.now += 200;  // the radio takes its time to confirm
    r.Answer();
    EXPECT_EQ(r.amp.Count("Release relay"), 0);
    EXPECT_EQ(r.Started(), 5) << "the relay's tail, from the radio's answer";
    r.Pass(5);
    EXPECT_EQ(r.amp.Count("Release relay"), 1);
}

// The session's end releases in reverse at once, with the tails waited on this thread: there
// is no window left to keep answering.
TEST(Station, TheSessionsEndReleasesInReverseWithTheTails) {
    Rig r;
    r.Key();
    r.Settle();
    r.log.clear();
    r.station.ReleaseQuietly();
    EXPECT_EQ(r.log, (Trace{"Release radio", "Release relay", "Release amp"}));
    EXPECT_EQ(r.slept, (std::vector<int>{5, 40}));
    EXPECT_EQ(r.Up(), "000");
}

}  // namespace
}  // namespace brelvia::test
