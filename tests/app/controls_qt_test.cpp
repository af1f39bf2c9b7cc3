// The Qt widgets behind the mirror, on a real (offscreen) window: pushing a view that did not
// change paints nothing, while a changed element repaints its own widget. A spin box given its
// own value again would repaint itself and the group box around it. A screen reader is told each
// change of the transmit state and none of the level.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <map>
#include <utility>

#include "app/accessible_qt.h"
#include "app/controls_qt.h"
#include "app/spoken_qt.h"
#include "app/viewmirror.h"
#include "core/messages.h"
#include "tray/tray_qt.h"

namespace brelvia {
namespace {

// Counts the paint events of every widget it watches.
class PaintCounter : public QObject {
public:
    std::map<QObject*, int> paints;
    void Watch(QWidget* w) { w->installEventFilter(this); }
    int Total() const {
        int n = 0;
        for (const auto& [w, count] : paints) n += count;
        return n;
    }

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override {
        // A widget that has not painted has no entry; reading paints[w] in a test adds one at
        // zero, which leaves Total unchanged.
        if (ev->type() == QEvent::Paint) ++paints[obj];
        // False passes the event on to the widget; true would swallow it and the widget would not
        // paint at all.
        return false;
    }
};

class QtControls : public ::testing::Test {
public:
    QtControls() {
        window.resize(312, 189);
        for (QWidget* w :
             std::initializer_list<QWidget*>{&window, group, ports, rts, dtr, hotKey, minimize, vox,
                                             sensitivity, delay, level, ptt, onAir, label3, label4})
            counter.Watch(w);
        // The spin boxes and the level bar are children of group, so these places are relative to
        // it. They lie one below the other, so a repaint of one does not have to touch its
        // neighbour.
        sensitivity->move(10, 20);
        level->setGeometry(10, 50, 200, 17);
        delay->move(10, 80);
        group->setGeometry(8, 88, 297, 97);
        view.ports = {"ttyS4", "ttyUSB0"};
        view.hotKeyIndex = 13;
        // Pushed before the window is shown, so whatever this first push repaints is among the
        // counts cleared below and the tests start from a view already on the widgets.
        mirror.Push();
        window.show();
        Settle();
        counter.paints.clear();
    }

    void Settle() {
        // Handling one event can post another, as an update request leads to a paint, so a single
        // pass may leave some waiting.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }

    QWidget window;
    QGroupBox* group = new QGroupBox(" VOX setup ", &window);
    QComboBox* ports = new QComboBox(&window);
    QCheckBox* rts = new QCheckBox("RTS", &window);
    QCheckBox* dtr = new QCheckBox("DTR", &window);
    QComboBox* hotKey = MakeHotKeys();
    QCheckBox* minimize = new QCheckBox("Minimize On Start", &window);
    QCheckBox* vox = new QCheckBox("Enabled VOX", group);
    QSpinBox* sensitivity = new QSpinBox(group);
    QSpinBox* delay = new QSpinBox(group);
    TLevelBar* level = new TLevelBar(group);
    QPushButton* ptt = new QPushButton(kCaptionReleased, &window);
    QLabel* onAir = new QLabel("On AIR", &window);
    QLabel* label3 = new QLabel("Sensitivity (%):", group);
    QLabel* label4 = new QLabel("Delay level (ms):", group);
    TTrayIcon tray{&window, [] {}};
    TViewControlsQt controls{TWidgetsQt{ports, rts, dtr, hotKey, minimize, vox, sensitivity, delay,
                                        level, ptt, onAir, label3, label4, &tray}};
    TView view;
    TViewMirror mirror{view, controls};
    PaintCounter counter;

private:
    QComboBox* MakeHotKeys() {
        auto* box = new QComboBox(&window);
        // Rows 0 to 19 keep the fixture's hotKeyIndex of 13 inside the list; a combo box has no
        // row to select for an index beyond its end.
        for (int i = 0; i < 20; ++i) box->addItem(QString::number(i));
        return box;
    }
};

TEST_F(QtControls, UnchangedPushesPaintNothing) {
    for (int i = 0; i < 50; ++i) {
        mirror.Push();
        // Without this a repaint would still be queued when the total is read, and the test would
        // pass for nothing.
        Settle();
    }
    EXPECT_EQ(counter.Total(), 0);
}

TEST_F(QtControls, AChangedElementRepaintsItsWidgetAndNotTheSpinBoxes) {
    view.micLevel = 40;
    mirror.Push();
    Settle();
    EXPECT_GT(counter.paints[level], 0);
    EXPECT_EQ(counter.paints[sensitivity], 0);
    EXPECT_EQ(counter.paints[delay], 0);
    EXPECT_EQ(level->Level(), 40);

    counter.paints.clear();
    view.pttCaption = kCaptionKeyed;
    mirror.Push();
    Settle();
    EXPECT_GT(counter.paints[ptt], 0);
    EXPECT_EQ(counter.paints[group], 0);
    EXPECT_EQ(ptt->text().toStdString(), kCaptionKeyed);
}

// What the mirror saves: the toolkit's own setter repaints on an unchanged value.
TEST_F(QtControls, ASpinBoxSetToItsOwnValueRepaints) {
    sensitivity->setValue(sensitivity->value());
    Settle();
    EXPECT_GT(counter.paints[sensitivity], 0);
}

TEST_F(QtControls, SettersDoNotReportTheirChangesAsTheUsers) {
    int reported = 0;
    QObject::connect(rts, &QCheckBox::toggled, [&] { ++reported; });
    QObject::connect(ports, &QComboBox::currentIndexChanged, [&] { ++reported; });
    QObject::connect(sensitivity, &QSpinBox::valueChanged, [&] { ++reported; });
    view.rtsChosen = true;
    view.portIndex = 1;
    view.sensitivity = 33;
    // Refilling a combo box moves its current index by itself, so the list and the index change in
    // one push here: index 1 must hold after the refill, with no signal from either step.
    view.ports = {"ttyS4", "ttyUSB0", "ttyUSB1"};
    mirror.Push();
    EXPECT_EQ(reported, 0);
    EXPECT_TRUE(rts->isChecked());
    EXPECT_EQ(ports->count(), 3);
    EXPECT_EQ(ports->currentIndex(), 1);
    EXPECT_EQ(sensitivity->value(), 33);
}

TEST_F(QtControls, EnabledStatesAndTheIndicatorColourFollowTheView) {
    view.SetEnabled(TControl::seDelay_Level, false);
    view.SetEnabled(TControl::btnPTT, false);
    // Read before the push, so that the black found afterwards is known to be a change.
    EXPECT_EQ(onAir->palette().color(QPalette::WindowText), QColor(0, 255, 0));
    view.indicatorColor = TColor::clBlack;
    view.trayImage = 1;
    mirror.Push();
    EXPECT_FALSE(delay->isEnabled());
    EXPECT_FALSE(ptt->isEnabled());
    EXPECT_TRUE(sensitivity->isEnabled());
    // Text and background are both black, which hides the words while the label stays in place.
    EXPECT_EQ(onAir->palette().color(QPalette::WindowText), QColor(0, 0, 0));
    EXPECT_EQ(onAir->palette().color(QPalette::Window), QColor(0, 0, 0));
    EXPECT_EQ(tray.IconIndex(), 1);
}

// The note a screen reader speaks whenever it shows: said at each change of the state, and not
// at the first push, whose state is read with the window. The note says the state in the
// window's own words; the indicator's name, which the program adds, is in the program's
// language (Russian here, with no catalogue chosen).
TEST_F(QtControls, TheStateNoteSaysEachChangeOfTheStateOnly) {
    auto* note = window.findChild<QWidget*>("spokenNote");
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isHidden());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(note)->role(), QAccessible::Notification);
    EXPECT_EQ(note->accessibleName(), "");
    const struct {
        TColor colour;
        const char *said, *name;
    } changes[] = {{TColor::clBlack, "Released", "Индикатор On AIR: не в эфире"},
                   {TColor::clLime, "On AIR", "Индикатор On AIR: в эфире"}};
    for (const auto& c : changes) {
        view.indicatorColor = c.colour;
        mirror.Push();
        EXPECT_EQ(note->accessibleName(), c.said);
        EXPECT_EQ(onAir->accessibleName(), QString::fromUtf8(c.name));
    }
}

// The level is there to be read when asked, though no change of it is told.
TEST_F(QtControls, TheLevelBarReadsTheLevel) {
    view.micLevel = 60;
    mirror.Push();
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(level);
    EXPECT_EQ(bar->role(), QAccessible::ProgressBar);
    ASSERT_NE(bar->valueInterface(), nullptr);
    EXPECT_EQ(bar->valueInterface()->currentValue().toInt(), 60);
    EXPECT_EQ(bar->valueInterface()->maximumValue().toInt(), 100);
}

TEST_F(QtControls, TheLineHintsSayWhenTheTicksDoNotApply) {
    view.ports = {"ttyS4", "gpio:hidraw0", "rigctld:localhost:4532"};
    const struct {
        int index;
        QString tip;
    } cases[] = {
        {1, "RTS and DTR apply to serial ports only: gpio:hidraw0 keys without them"},
        {2, "RTS and DTR apply to serial ports only: rigctld:localhost:4532 keys without them"},
        {0, ""},
        {-1, ""},
    };
    // The order of the rows counts: 1 to 2 replaces one hint by another, 0 has to clear it, and
    // -1, no port chosen, has to keep it clear.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        view.portIndex = c.index;
        mirror.Push();
        EXPECT_EQ(rts->toolTip(), c.tip);
        EXPECT_EQ(dtr->toolTip(), c.tip);
    }
    // The operator's own pick, which the mirror does not push back, sets them too.
    controls.ShowLineTips(1);
    // The last row left the hint empty, so the text found here can come only from ShowLineTips.
    EXPECT_NE(rts->toolTip(), "");
}

// What keeps the hot key from working (a desktop portal that bound no key, or one whose each
// press toggles) stays in the selector's hint, a line for each, until it is over.
TEST_F(QtControls, TheHotKeyHintSaysWhatKeepsTheHotKeyFromWorking) {
    const std::string both = std::string(msg::kHotKeyNoKeyBound) + "\n" + msg::kHotKeyHoldToggles;
    for (const std::string& note : {both, std::string(msg::kHotKeyHoldToggles), std::string()}) {
        view.hotKeyNote = note;
        mirror.Push();
        EXPECT_EQ(hotKey->toolTip(), QString::fromStdString(note));
    }
}

}  // namespace
}  // namespace brelvia

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    brelvia::InstallAccessibleControls();
    return RUN_ALL_TESTS();
}
