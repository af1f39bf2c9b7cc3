// A timer double: records "Start <ms>" and "Stop"; nothing ever fires by itself, the test calls
// the handler.
#pragma once

#include <string>

#include "core/timer.h"
#include "tests/support/calllog.h"

namespace brelvia::test {

class TFakeTimer : public ITimer, public TCallLog {
public:
    bool running = true;  // created running, as the window's layout leaves it

    void Start(unsigned ms) override {
        Record("Start", std::to_string(ms));
        running = true;
    }
    void Stop() override {
        Record("Stop");
        running = false;
    }
    bool Running() const override { return running; }
};

}  // namespace brelvia::test
