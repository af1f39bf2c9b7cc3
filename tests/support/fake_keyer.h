// A double of a keyer: records "Key <target>", "Release" and "CheckPresent". A call listed in
// `fail` (or `failOnce`) raises; after a failure the target may still transmit when
// `mayTransmit` is set; `gone` makes CheckPresent raise. Run it through TAsyncKeyer and
// TFakeWorker for a keyer that answers later.
#pragma once

#include "keyline/comport.h"
#include "keyline/keyer.h"
#include "tests/support/calllog.h"

namespace brelvia::test {

class TFakeKeyer : public IKeyer, public TCallLog {
public:
    bool mayTransmit = false;
    bool gone = false;
    // Where several keyers share one log: each release and check names its keyer.
    std::string name;

    bool Key(const TKeyRequest& request) override {
        if (FOpen) return true;
        if (!Record("Key", request.target.Label())) {
            FUnconfirmed = mayTransmit;
            throw EComPort("keying failed");
        }
        FOpen = true;
        return true;
    }
    void Release() override {
        if (!FOpen && !FUnconfirmed) return;
        FOpen = false;
        if (!Record("Release", name)) {
            FUnconfirmed = mayTransmit;
            throw EComPort("release failed");
        }
        FUnconfirmed = false;
    }
    void CheckPresent() override {
        Record("CheckPresent", name);
        if (gone) throw EComPort("target gone");
    }
    bool Open() const override { return FOpen; }
    bool Unconfirmed() const override { return FUnconfirmed; }

private:
    bool FOpen = false;
    bool FUnconfirmed = false;
};

}  // namespace brelvia::test
