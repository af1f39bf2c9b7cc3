// What the hot key's source has for the operator (a desktop portal that bound no key, or that
// cannot tell a held key), as the window shows it: the hot key selector's hint while it stands,
// and one tray message as each comes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/viewmirror.h"
#include "core/messages.h"
#include "tests/app/doubles.h"
#include "tests/support/fake_viewcontrols.h"

namespace brelvia::test {
namespace {

using Calls = std::vector<std::string>;

const std::string kNoKey = msg::kHotKeyNoKeyBound;
const std::string kToggles = msg::kHotKeyHoldToggles;
const std::string kFromX11 = msg::kHotKeyReleaseFromX11;

struct Step {
    TKeySourceNotes notes;
    Calls shown;  // the controls the window sets after the question
};

struct Case {
    const char* name;
    std::vector<Step> steps;
};

class HotKeyNotes : public ::testing::TestWithParam<Case> {};

TEST_P(HotKeyNotes, ShowInTheHintAndOnceInTheTray) {
    Rig rig;
    TFakeViewControls controls;
    TViewMirror window{rig.frm.view, controls};
    rig.frm.FormCreate();
    window.Push();
    controls.Take();
    int n = 0;
    for (const Step& step : GetParam().steps) {
        rig.frm.HotKeyNotes(step.notes);
        rig.frm.sTimerTimer();
        window.Push();
        EXPECT_EQ(controls.Take(), step.shown) << "step " << n++;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Portal, HotKeyNotes,
    testing::Values(
        // Bound to no key: said once however often asked; gone once a key is assigned, and
        // said again when the desktop takes the key away.
        Case{"NoKeyBound",
             {{{true, false, false}, {"HotKeyNote " + kNoKey, "TrayMessage " + kNoKey}},
              {{true, false, false}, {}},
              {{false, false, false}, {"HotKeyNote "}},
              {{false, false, false}, {}},
              {{true, false, false}, {"HotKeyNote " + kNoKey, "TrayMessage " + kNoKey}}}},
        // A held key the desktop cannot tell, with the release read from the X server: said
        // once, and the hold works, so the hint stays as it was.
        Case{"ReleaseFromTheXServer",
             {{{false, true, true}, {"TrayMessage " + kFromX11}}, {{false, true, true}, {}}}},
        // Without another source of the release each press toggles, which the hint keeps
        // saying, beside a key that is not bound.
        Case{"HoldToggles",
             {{{false, true, false}, {"HotKeyNote " + kToggles, "TrayMessage " + kToggles}},
              {{true, true, false},
               {"HotKeyNote " + kNoKey + "\n" + kToggles, "TrayMessage " + kNoKey}},
              {{false, true, false}, {"HotKeyNote " + kToggles}}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brelvia::test
