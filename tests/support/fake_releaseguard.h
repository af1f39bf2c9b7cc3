// A double of the release guard the keyers tell: records "Keying <label>" and "Released
// <label>" (a tail and a handed port follow as " tail N" and " handle H" where there are any),
// in its own calls or in a log shared with the device's double (so the order shows).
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

    void Keying(const TGuardTarget& target) override { Record("Keying", Text(target)); }
    void Released(const TGuardTarget& target) override { Record("Released", Text(target)); }
    void Check() override {
        ++checks;
        if (!unguarded.empty()) throw Exception(std::exchange(unguarded, ""));
    }

private:
    static std::string Text(const TGuardTarget& t) {
        return t.Label() + (t.tailMs != 0 ? " tail " + std::to_string(t.tailMs) : "") +
               (t.handle != -1 ? " handle " + std::to_string(t.handle) : "");
    }
};

}  // namespace brelvia::test
