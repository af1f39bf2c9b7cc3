// What both front-ends do around the logic: a failure is reported from an event of its own once
// its handler has returned, so a box left open holds no timer and no watch; reports come in the
// order they were raised, never two identical ones on screen; a close that waited for the
// release happens once the rig confirmed it. The GUI thread's queue, the box and the watch's
// timer are doubles; the clock is the test's.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/host.h"
#include "core/exception.h"
#include "hotkey/hotkeys.h"
#include "tests/app/doubles.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_poster.h"
#include "tests/support/fake_reportbox.h"
#include "tests/support/fake_viewcontrols.h"

namespace brelvia::test {
namespace {

using Strings = std::vector<std::string>;
constexpr const char* kRigctld = "rigctld:localhost:4532";
constexpr const char* kGpio = "gpio:hidraw3";

// The logic with rigctld on a worker, and the host around it.
struct HostRig {
    HostRig() { watch.running = false; }
    void Start(const std::string& port) {
        rig.hid.nodes = {{"hidraw3", 0x0d8c, 0x013c}};
        rig.profile.exists = true;
        rig.profile.values["CommPort"] = port;
        frm.SetClock(clock);
        host.Run([this] { frm.FormCreate(); });
    }
    // The worker's news of the jobs posted so far: what KeyerDone answers.
    bool Answer() {
        rig.worker.RunAll();
        return host.KeyerDone();
    }
    // A press of the button, answered by the target.
    void Press() {
        host.Run([this] { frm.btnPTTClick(); });
        if (!rig.worker.jobs.empty()) Answer();
    }
    // A tick of the watch, and the answer to what it asked of the target.
    void Tick() {
        clock.now += THost::kWatchMs;
        host.WatchTick();
        if (!rig.worker.jobs.empty()) Answer();
    }
    // The caption btnPTT shows.
    std::string Shown() const {
        std::string caption;
        for (const std::string& call : controls.calls)
            if (call.rfind("Caption ", 0) == 0) caption = call.substr(8);
        return caption;
    }
    // A handler that fails with `text`.
    void Fail(const std::string& text) {
        host.Run([&] { throw Exception(text); });
    }

    WorkerRig rig;
    TfrmMain& frm = rig.frm;
    TFakeClock clock;
    TFakeViewControls controls;
    TViewMirror mirror{frm.view, controls};
    TFakePoster poster;
    TFakeReportBox box;
    TFakeTimer watch;
    THost host{frm, mirror, poster, box, watch};
};

// The target stops taking the release while keyed, and a watch tick reports it. The box opens
// only after the tick, and while it stays open the watch goes on: its next ticks try the
// release again, and the window shows Released as soon as the target has taken it.
TEST(Host, AReportOfTheWatchHoldsNoneOfItsNextTicks) {
    struct Case {
        const char* name;
        const char* port;
        std::function<void(HostRig&)> fail;    // before the tick that reports
        std::function<void(HostRig&)> refuse;  // the next try is not taken
        std::function<void(HostRig&)> accept;  // it is
        std::function<int(HostRig&)> tries;    // the releases the target has seen
        const char* report;
    } cases[] = {
        {"rigctld's link drops, the release over a new one is refused", kRigctld,
         [](HostRig& h) {
             h.rig.net.lost = true;
             h.rig.net.answers = {"RPRT -1"};
         },
         [](HostRig& h) { h.rig.net.answers = {"RPRT -1"}; },
         [](HostRig& h) {
             h.rig.net.answers = {"RPRT 0", "0"};
         },
         [](HostRig& h) { return h.rig.net.Count("Send T 0"); },
         "Связь с rigctld потеряна: localhost:4532."},
        {"the transmit time-out's drop of a GPIO pin is not taken", kGpio,
         [](HostRig& h) {
             h.frm.view.txTimeout = 60;
             h.clock.now += 60 * 1000;
             h.rig.hid.writeError = THidError::Other;
         },
         [](HostRig& h) { h.rig.hid.writeError = THidError::Other; },
         [](HostRig& h) { h.rig.hid.writeError = THidError::None; },
         [](HostRig& h) { return h.rig.hid.Count("Write 00 00 00 04 00"); },
         "Ошибка записи в интерфейс GPIO: hidraw3."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostRig h;
        h.Start(c.port);
        h.Press();
        ASSERT_EQ(h.Shown(), kCaptionKeyed);
        ASSERT_EQ(h.watch.calls, Strings{"Start 150"});

        c.fail(h);
        h.Tick();
        EXPECT_TRUE(h.box.calls.empty()) << "a box inside the watch's tick";
        EXPECT_EQ(h.Shown(), kCaptionKeyed);
        EXPECT_TRUE(h.watch.running);

        int triesInBox = 0;
        bool releasedInBox = false;
        h.box.whileOpen = [&](const std::string&) {
            const int before = c.tries(h);
            for (int i = 0; i < 3; ++i) {
                c.refuse(h);
                h.Tick();
            }
            triesInBox = c.tries(h) - before;
            EXPECT_EQ(h.Shown(), kCaptionKeyed);
            c.accept(h);
            h.Tick();
            releasedInBox = h.Shown() == kCaptionReleased && !h.watch.running;
        };
        h.poster.RunAll();
        EXPECT_EQ(h.box.calls, Strings{std::string("Show ") + c.report});
        EXPECT_EQ(triesInBox, 3);
        EXPECT_TRUE(releasedInBox);
        EXPECT_EQ(h.watch.calls, (Strings{"Start 150", "Stop"}));
    }
}

// Failures raised while none of their reports has been closed yet: one box for each text, in
// the order raised, a later one standing on top of the earlier ones; the same text comes again
// once its box has been closed.
TEST(Host, ReportsComeInTheirOrderAndNeverTwoOfOneText) {
    HostRig h;
    h.Start(kRigctld);
    h.Fail("Порт не выбран");
    h.Fail("Ошибка работы с буфером данных");
    h.Fail("Порт не выбран");
    EXPECT_TRUE(h.box.calls.empty()) << "a box inside the handler";
    Strings onScreen;
    h.box.whileOpen = [&](const std::string& text) {
        onScreen.push_back(std::to_string(h.box.open) + " " + text);
        if (onScreen.size() > 1) return;
        // Inside the first box's loop: the same failure again, and a new one.
        h.Fail("Порт не выбран");
        h.Fail("Нет связи с rigctld: localhost:4532");
        h.poster.RunAll();
    };
    h.poster.RunAll();
    h.Fail("Порт не выбран");
    h.poster.RunAll();
    EXPECT_EQ(onScreen, (Strings{"1 Порт не выбран.", "2 Ошибка работы с буфером данных.",
                                 "2 Нет связи с rigctld: localhost:4532.", "1 Порт не выбран."}));
    EXPECT_FALSE(h.host.ReportShown());
}

// What the start raises is shown before the window opens, and once.
TEST(Host, TheStartsReportIsShownAtOnceWhenAskedFor) {
    HostRig h;
    h.rig.wave.devices = 0;
    h.Start(kRigctld);
    EXPECT_TRUE(h.box.calls.empty());
    h.host.ShowWaiting();
    EXPECT_EQ(h.box.calls, Strings{"Show Не найдено устройств ввода."});
    h.poster.RunAll();
    EXPECT_EQ(h.box.calls, Strings{"Show Не найдено устройств ввода."});
}

// The hot key pressed to close a box (ESC, the first-run row) toggles nothing: once the box
// has closed, the key state is asked about the press that closed it.
TEST(Host, ThePressThatClosesABoxKeysNothing) {
    HostRig h;
    h.rig.profile.values["HotKey"] = "13";
    h.rig.keys.clock = &h.clock;
    h.Start(kRigctld);
    const int esc = HotKeyCodes[13];
    h.host.Run([&] { h.frm.sTimerTimer(); });
    h.Fail("Порт не выбран");
    h.box.whileOpen = [&](const std::string&) {
        h.frm.view.reportActive = h.host.ReportShown();  // the box has the focus
        h.clock.now += 100;
        h.rig.keys.Change(esc, h.clock.now, true);
    };
    h.poster.RunAll();
    EXPECT_FALSE(h.frm.view.reportActive);
    h.clock.now += 50;
    h.host.Run([&] { h.frm.sTimerTimer(); });
    h.rig.worker.RunAll();
    EXPECT_EQ(h.rig.net.Sent(), Strings{});
    EXPECT_EQ(h.Shown(), kCaptionReleased);
}

// A close while keyed waits for the rig's answer to the release; once it has come, the window
// closes when the rig confirmed it, and stays with the report when the rig refused.
TEST(Host, ACloseThatWaitsForTheReleaseHappensOnceTheRigConfirmedIt) {
    struct Case {
        const char* name;
        Strings answers;
        bool closes;
        Strings reports;
    } cases[] = {
        {"confirmed", {}, true, {}},
        {"refused",
         {"RPRT -1"},
         false,
         {"Show rigctld отказал в команде PTT: localhost:4532, RPRT -1."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HostRig h;
        h.Start(kRigctld);
        h.Press();
        ASSERT_EQ(h.Shown(), kCaptionKeyed);
        h.rig.net.answers = {c.answers.begin(), c.answers.end()};
        EXPECT_FALSE(h.host.Close());
        EXPECT_EQ(h.Answer(), c.closes);
        h.poster.RunAll();
        EXPECT_EQ(h.box.calls, c.reports);
    }
}

}  // namespace
}  // namespace brelvia::test
