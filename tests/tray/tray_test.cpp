// The tray icon over a real QSystemTrayIcon (offscreen by default, no tray host needed): its
// pictures, tooltip and menu, the double click, and hiding on minimize only while a tray is there
// (its presence is a flag of the test).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <vector>

#include "app/language_qt.h"
#include "tray/tray_qt.h"

namespace brelvia {
namespace {

// Each test drives a plain window and the icon's own signals by hand, lets the event loop run,
// then checks where the window ended up. The window changes through ordinary widget calls, while
// clicks and timer ticks are emitted directly, so no desktop or real waiting is involved. The
// callbacks given to the icon share `exits`, `trayThere` and `trayAsked` with the test body, so a
// test can flip the tray's presence midway and count the questions. Settle belongs between a
// window change and the check of its result.
class TrayIcon : public ::testing::Test {
public:
    // Finds the icon among the children of `tray`. It is null if there is none, which only the
    // first test asserts; the other helpers dereference it directly.
    QSystemTrayIcon* Sys() { return tray.findChild<QSystemTrayIcon*>(); }
    // Colour in the middle of the microphone head.
    QColor HeadColour() { return Sys()->icon().pixmap(16, 16).toImage().pixelColor(7, 3); }
    void DoubleClick() { emit Sys()->activated(QSystemTrayIcon::DoubleClick); }
    // Handles the events already pending and returns.
    void Settle() { QCoreApplication::processEvents(); }
    // The check a window hidden in the tray repeats while it stays hidden.
    void TrayCheckTick() {
        // Only running timers are fired, so a check that has been stopped stays silent. QTimer's
        // timeout is a private signal, hence the call by name through the meta-object.
        for (QTimer* t : tray.findChildren<QTimer*>())
            if (t->isActive()) QMetaObject::invokeMethod(t, "timeout");
        Settle();
    }
    // Qt counts a minimized window as visible, so both tests are needed to tell a taskbar entry
    // from a window hidden in the tray.
    bool InTaskbarMinimized() { return window.isVisible() && window.isMinimized(); }

    // Declared before `tray`, as are the counters and the flag: members are destroyed in reverse
    // order, so what the icon points to and its callbacks use outlives it.
    QWidget window;
    int exits = 0;
    bool trayThere = true;
    int trayAsked = 0;
    TTrayIcon tray{&window, [this] { ++exits; },
                   [this] {
                       // Counted at each call and answered from the flag's current value, so a
                       // later change of `trayThere` takes effect at the next question.
                       ++trayAsked;
                       return trayThere;
                   }};
};

TEST_F(TrayIcon, TooltipAndTheOneMenuItemThatCloses) {
    ASSERT_NE(Sys(), nullptr);
    // The tooltip says the transmit state with the hint.
    EXPECT_EQ(Sys()->toolTip(), QStringLiteral("BRELVIA for PowerSDR (released)"));
    tray.SetIconIndex(1);
    EXPECT_EQ(Sys()->toolTip(), QStringLiteral("BRELVIA for PowerSDR (on air)"));
    tray.SetIconIndex(0);
    EXPECT_EQ(Sys()->toolTip(), QStringLiteral("BRELVIA for PowerSDR (released)"));
    QMenu* menu = Sys()->contextMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Close \"BRELVIA for PowerSDR\""));
    // No item is marked as the default one.
    EXPECT_EQ(menu->defaultAction(), nullptr);
    EXPECT_EQ(exits, 0);
    menu->actions()[0]->trigger();
    EXPECT_EQ(exits, 1);
}

// The time-out's submenu sits between "Hold to talk" and the close item; its radio items choose
// a time-out and show the one in force, also one from the settings file that it does not offer.
TEST_F(TrayIcon, TransmitTimeoutSubmenuChoosesAndShowsTheTimeoutInForce) {
    tray.AddHoldToTalk([](bool) {});
    std::vector<int> chosen;
    tray.AddTxTimeout([&chosen](int seconds) { chosen.push_back(seconds); });
    QMenu* menu = Sys()->contextMenu();
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Hold to talk"));
    EXPECT_EQ(menu->actions()[2]->text(), QStringLiteral("Close \"BRELVIA for PowerSDR\""));
    QMenu* sub = menu->actions()[1]->menu();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Transmit time-out"));

    // Captions of the visible items, the checked one marked with "*".
    auto shown = [sub] {
        // Hidden actions are skipped, so an entry that is present but not on show does not count.
        QStringList out;
        for (QAction* a : sub->actions())
            if (a->isVisible()) out << a->text() + (a->isChecked() ? "*" : "");
        return out.join('|');
    };
    EXPECT_EQ(shown(), "Off*|1 minute|2 minutes|3 minutes|5 minutes|10 minutes");
    for (QAction* a : sub->actions()) EXPECT_TRUE(!a->isVisible() || a->isCheckable());

    // Index 4 is "5 minutes" (after Off, 1, 2 and 3), so the handler gets 300 seconds.
    sub->actions()[4]->trigger();
    EXPECT_EQ(chosen, std::vector<int>{300});
    EXPECT_EQ(shown(), "Off|1 minute|2 minutes|3 minutes|5 minutes*|10 minutes");

    // Setting a time-out from outside must not call the handler: `chosen` below gains only the 90
    // of the click that follows.
    tray.SetTxTimeout(90);
    EXPECT_EQ(shown(), "Off|1 minute|2 minutes|3 minutes|5 minutes|10 minutes|90 seconds*");
    // The extra item is last and already checked; choosing it still reports its seconds.
    sub->actions().back()->trigger();
    EXPECT_EQ(chosen, (std::vector<int>{300, 90}));
    // 600 seconds is the offered "10 minutes", so the extra "90 seconds" item goes out of sight.
    tray.SetTxTimeout(600);
    EXPECT_EQ(shown(), "Off|1 minute|2 minutes|3 minutes|5 minutes|10 minutes*");
    tray.SetTxTimeout(0);
    EXPECT_EQ(shown(), "Off*|1 minute|2 minutes|3 minutes|5 minutes|10 minutes");
}

TEST_F(TrayIcon, BlueWhileReleasedRedWhileKeyedChangedOnlyOnChange) {
    EXPECT_EQ(tray.IconIndex(), 0);
    QColor c = HeadColour();
    EXPECT_GT(c.blue(), c.red());
    EXPECT_TRUE(Sys()->icon().availableSizes().contains(QSize(32, 32)));

    tray.SetIconIndex(1);
    // The cache key changes when the icon is replaced, so an equal key after the repeated index
    // shows that the picture was not set again.
    const qint64 red = Sys()->icon().cacheKey();
    c = HeadColour();
    EXPECT_GT(c.red(), c.blue());
    tray.SetIconIndex(1);
    EXPECT_EQ(Sys()->icon().cacheKey(), red);
    EXPECT_EQ(tray.IconIndex(), 1);

    tray.SetIconIndex(0);
    c = HeadColour();
    EXPECT_GT(c.blue(), c.red());
}

TEST_F(TrayIcon, DoubleClickHidesAShownWindowAndRestoresAHiddenOne) {
    window.show();
    DoubleClick();
    Settle();
    EXPECT_FALSE(window.isVisible());
    DoubleClick();
    Settle();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
    EXPECT_EQ(exits, 0);
}

TEST_F(TrayIcon, OtherClicksDoNothing) {
    window.show();
    // These are the activation reasons other than a double click; the window must stay as it was
    // after each.
    for (auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::MiddleClick,
                        QSystemTrayIcon::Context, QSystemTrayIcon::Unknown}) {
        emit Sys()->activated(reason);
        Settle();
        EXPECT_TRUE(window.isVisible()) << reason;
        EXPECT_FALSE(window.isMinimized()) << reason;
    }
    EXPECT_EQ(exits, 0);
}

TEST_F(TrayIcon, MinimizingAShownWindowHidesItToTheTray) {
    window.show();
    window.showMinimized();
    Settle();
    EXPECT_FALSE(window.isVisible());
    DoubleClick();
    Settle();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
}

// Unlike a window minimized after being shown, one whose first appearance is minimized stays in
// the taskbar even though a tray is there. Once it has been shown normally, the next minimize
// hides it.
TEST_F(TrayIcon, StartedMinimizedKeepsItsEntryUntilRestoredThenMinimizeHides) {
    window.showMinimized();
    Settle();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isMinimized());

    window.showNormal();  // restored from its taskbar entry
    Settle();
    window.showMinimized();
    Settle();
    EXPECT_FALSE(window.isVisible());
}

TEST_F(TrayIcon, StartedMinimizedComesBackNormalOnDoubleClick) {
    window.showMinimized();
    Settle();
    DoubleClick();
    Settle();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
}

TEST_F(TrayIcon, WithoutATrayMinimizeKeepsTheTaskbarEntryAndTheTrayIsAskedEachTime) {
    window.show();
    trayThere = false;
    window.showMinimized();
    Settle();
    EXPECT_TRUE(InTaskbarMinimized());
    // One minimize asks once; restoring the window asks nothing, so the second minimize below
    // brings the count to exactly 2.
    EXPECT_EQ(trayAsked, 1);

    // A tray host that has come since: the next minimize hides.
    window.showNormal();
    Settle();
    trayThere = true;
    window.showMinimized();
    Settle();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(trayAsked, 2);
}

TEST_F(TrayIcon, MinimizeOnStartGoesToTheTrayOnlyWhileOneIsThere) {
    for (bool there : {true, false}) {
        SCOPED_TRACE(there);
        // A window and icon of its own for each pass, so that the second also starts from a window
        // never shown.
        QWidget w;
        TTrayIcon t{&w, [] {}, [there] { return there; }};
        t.ShowMinimized();
        Settle();
        EXPECT_EQ(w.isVisible(), !there);
        EXPECT_EQ(w.isMinimized(), !there);
        t.Restore();
        Settle();
        EXPECT_TRUE(w.isVisible());
        EXPECT_FALSE(w.isMinimized());
    }
}

TEST_F(TrayIcon, ATrayThatGoesAwayGivesAHiddenWindowBackMinimized) {
    window.show();
    window.showMinimized();
    Settle();
    ASSERT_FALSE(window.isVisible());
    // With the tray still there, the check leaves the window hidden; only the tick after the flag
    // drops brings it back.
    TrayCheckTick();
    EXPECT_FALSE(window.isVisible());
    trayThere = false;
    TrayCheckTick();
    EXPECT_TRUE(InTaskbarMinimized());
    // Restored from the taskbar: a minimize without a tray keeps it there.
    window.showNormal();
    Settle();
    window.showMinimized();
    Settle();
    EXPECT_TRUE(InTaskbarMinimized());
}

TEST_F(TrayIcon, RestoreBringsBackAHiddenOrMinimizedWindow) {
    window.show();
    // The first pass restores from hidden, the second from minimized in the taskbar, starting from
    // the window the first one restored.
    for (bool there : {true, false}) {
        SCOPED_TRACE(there);
        trayThere = there;
        window.showMinimized();
        Settle();
        tray.Restore();
        Settle();
        EXPECT_TRUE(window.isVisible());
        EXPECT_FALSE(window.isMinimized());
    }
}

}  // namespace
}  // namespace brelvia

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The captions below are the English ones, as under an English locale.
    brelvia::ChooseReportLanguage(app, brelvia::TLanguage::English);
    return RUN_ALL_TESTS();
}
