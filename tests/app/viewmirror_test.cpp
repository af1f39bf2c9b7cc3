// The mirror between the view elements and a front-end's controls: a control is set only when
// what it shows differs, so the repeated pushes after every tick and capture block of a quiet
// program set nothing at all.
#include <gtest/gtest.h>

#include <functional>

#include "app/viewmirror.h"
#include "tests/app/doubles.h"
#include "tests/support/fake_viewcontrols.h"

namespace brelvia::test {
namespace {

using Calls = std::vector<std::string>;

class Mirror : public ::testing::Test {
public:
    TView view;
    TFakeViewControls controls;
    TViewMirror mirror{view, controls};
};

TEST_F(Mirror, FirstPushShowsEveryElementOnceThenUnchangedPushesSetNothing) {
    view.ports = {"ttyS4", "ttyUSB0"};
    mirror.Push();
    const Calls first = controls.Take();
    // 19 elements (a tray message is shown only when one comes) and the enabled state of each of
    // the 11 controls.
    EXPECT_EQ(first.size(), 19u + static_cast<size_t>(TControl::Count));
    EXPECT_EQ(first.front(), "Ports ttyS4,ttyUSB0");
    EXPECT_EQ(first[1], "PortIndex -1");

    for (int i = 0; i < 100; ++i) mirror.Push();
    EXPECT_EQ(controls.Take(), Calls{});
}

TEST_F(Mirror, EachChangedElementSetsItsOwnControlOnly) {
    mirror.Push();
    controls.Take();
    const struct {
        std::function<void(TView&)> change;
        Calls expected;
    } cases[] = {
        {[](TView& v) { v.portIndex = 0; }, {"PortIndex 0"}},
        {[](TView& v) { v.rtsChosen = true; }, {"Rts 1"}},
        {[](TView& v) { v.dtrChosen = true; }, {"Dtr 1"}},
        {[](TView& v) { v.hotKeyIndex = 13; }, {"HotKey 13"}},
        // The rows change under the selected one, which is selected again.
        {[](TView& v) { v.learnedKey.name = "Q"; }, {"LearnedKey Q", "HotKey 13"}},
        {[](TView& v) { v.minimizeOnStart = true; }, {"MinimizeOnStart 1"}},
        {[](TView& v) { v.voxOn = true; }, {"Vox 1"}},
        {[](TView& v) { v.sensitivity = 25; }, {"Sensitivity 25"}},
        {[](TView& v) { v.delayLevel = 1000; }, {"Delay 1000"}},
        {[](TView& v) { v.micLevel = 38; }, {"MicLevel 38"}},
        {[](TView& v) { v.pttCaption = kCaptionKeyed; }, {"Caption Breack to talk"}},
        {[](TView& v) { v.indicatorColor = TColor::clBlack; }, {"Colour 0"}},
        {[](TView& v) { v.trayImage = 1; }, {"Tray 1"}},
        {[](TView& v) { v.holdToTalk = true; }, {"HoldToTalk 1"}},
        {[](TView& v) { v.txTimeout = 300; }, {"TxTimeout 300"}},
        {[](TView& v) {
             v.trayMessage = "gone";
             ++v.trayMessageCount;
         },
         {"TrayMessage gone"}},
        {[](TView& v) { v.SetEnabled(TControl::seSensitivity, false); }, {"Enabled7 0"}},
        // A list filled again loses its selection: the index is shown again after it.
        {[](TView& v) { v.ports = {"ttyUSB0"}; }, {"Ports ttyUSB0", "PortIndex 0"}},
        // Changed and changed back between two pushes: the control still shows it.
        {[](TView& v) { v.micLevel = 90, v.micLevel = 38; }, {}},
    };
    for (const auto& c : cases) {
        c.change(view);
        mirror.Push();
        EXPECT_EQ(controls.Take(), c.expected) << (c.expected.empty() ? "" : c.expected[0]);
        mirror.Push();
        EXPECT_EQ(controls.Take(), Calls{});
    }
}

TEST_F(Mirror, AValueTheUserSetIsNotSetBackButALaterChangeOfTheLogicIs) {
    mirror.Push();
    controls.Take();
    mirror.Input(&TView::rtsChosen, true);
    mirror.Input(&TView::sensitivity, 30);
    EXPECT_TRUE(view.rtsChosen);
    EXPECT_EQ(view.sensitivity, 30);
    mirror.Push();
    EXPECT_EQ(controls.Take(), Calls{});

    // The logic puts back the value the control showed before the user's change: the control
    // shows the user's value now, so it must be set.
    view.rtsChosen = false;
    view.sensitivity = 10;
    mirror.Push();
    EXPECT_EQ(controls.Take(), (Calls{"Rts 0", "Sensitivity 10"}));
}

// The whole window over doubles, pushed after every event as the front-ends do: once started,
// a quiet program (silent capture blocks, hot key ticks, VOX on and off) sets no control.
TEST_F(Mirror, AQuietWindowSetsNoControlAtItsTicksAndBlocks) {
    Rig rig;
    TViewMirror window{rig.frm.view, controls};
    rig.frm.FormCreate();
    window.Push();
    controls.Take();
    for (bool vox : {false, true}) {
        if (vox) {
            window.Input(&TView::voxOn, true);
            rig.frm.cbEnabledVOXClick();
            window.Push();
            EXPECT_EQ(controls.Take().size(), 7u);  // the enabled states the rules changed
        }
        for (int i = 0; i < 20; ++i) {
            rig.frm.sTimerTimer();
            window.Push();
            rig.wave.ReturnPeak(0);
            rig.frm.MMWimData();
            window.Push();
        }
        EXPECT_EQ(controls.Take(), Calls{}) << "VOX " << vox;
    }
    // Level 10, below the sensitivity, in one buffer or in parts.
    rig.wave.ReturnBlockPeak(13, [&] { rig.frm.MMWimData(); });
    window.Push();
    EXPECT_EQ(controls.Take(), Calls{"MicLevel 10"});
}

}  // namespace
}  // namespace brelvia::test
