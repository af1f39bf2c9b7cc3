// A double of the release guard the keyers tell: records "Keying <label>" and "Released
// <label>", in its own calls or in a log shared with the device's double (so the order shows).
#pragma once

#include "keyline/releaseguard.h"
#include "tests/support/calllog.h"

namespace brelvia::test {

class TFakeReleaseGuard : public IReleaseGuard, public TCallLog {
public:
    void Keying(const TGuardTarget& target) override { Record("Keying", target.Label()); }
    void Released(const TGuardTarget& target) override { Record("Released", target.Label()); }
};

}  // namespace brelvia::test
