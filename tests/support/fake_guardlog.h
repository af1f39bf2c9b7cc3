// A double of the release guard's reports: records "Notice <text>" and "Error <text>".
#pragma once

#include "keyline/guard.h"
#include "tests/support/calllog.h"

namespace brelvia::test {

class TFakeGuardLog : public IGuardLog, public TCallLog {
public:
    void Say(TGuardSeverity severity, const std::string& text) override {
        Record(severity == TGuardSeverity::Error ? "Error" : "Notice", text);
    }
};

}  // namespace brelvia::test
