// The report box, as a double: records "Show <text>" and, while the box is open, runs what
// the test gives as `whileOpen` (the events the box's own loop handles), then closes it.
#pragma once

#include <functional>
#include <string>

#include "app/reportbox.h"
#include "tests/support/calllog.h"

namespace brelvia::test {

class TFakeReportBox : public IReportBox, public TCallLog {
public:
    std::function<void(const std::string& text)> whileOpen;
    int open = 0;  // boxes on screen now

    void Show(const std::string& text) override {
        Record("Show", text);
        ++open;
        if (whileOpen) whileOpen(text);
        --open;
    }
};

}  // namespace brelvia::test
