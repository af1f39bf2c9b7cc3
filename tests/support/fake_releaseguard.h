// A double of the release guard the keyers tell: records "Keying <label>" and "Released
// <label>", in its own calls or in a log shared with the device's double (so the order shows).
// The window's checks are counted apart, so the keyings' order reads the same with or without
// ticks between them; a check raises `unguarded` (once) when a test sets it.
#pragma once

#include <string>
#include <utility>

#include "core/exception.h"
#include "keyline/releaseguard.h"
#include "tests/support/calllog.h"

namespace brelvia::test {

class TFakeReleaseGuard : public IReleaseGuard, public TCallLog {
public:
    int checks = 0;
    std::string unguarded;

    void Keying(const TGuardTarget& target) override { Record("Keying", target.Label()); }
    void Released(const TGuardTarget& target) override { Record("Released", target.Label()); }
    void Check() override {
        ++checks;
        if (!unguarded.empty()) throw Exception(std::exchange(unguarded, ""));
    }
};

}  // namespace brelvia::test
