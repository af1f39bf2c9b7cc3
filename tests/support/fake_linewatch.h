// The foot switch's watch, as a double: records what it is asked to watch, and the test tells
// the window of the changes it would have seen (TfrmMain::FootSwitchEvent).
#pragma once

#include <string>

#include "keyline/linewatch.h"
#include "tests/support/calllog.h"

namespace brelvia::test {

class TFakeLineWatch : public ILineWatch, public TCallLog {
public:
    bool watchesKeyingPort = true;  // what WatchesKeyingPort answers
    unsigned runs = 0;              // the number the last Start gave

    unsigned Start(const TFootSwitchSpec& setup, bool keys) override {
        Record("Start", FootSwitchText(setup) + (keys ? " keys" : ""));
        return ++runs;
    }
    void Stop() override { Record("Stop", ""); }
    void LetKeyingOpen() override { Record("LetKeyingOpen", ""); }
    bool WatchesKeyingPort() const override { return watchesKeyingPort; }
};

}  // namespace brelvia::test
