// The serial port as a keyer: the port component's open, line and close steps, unchanged.
#pragma once

#include "keyline/comport.h"
#include "keyline/keyer.h"

namespace brelvia {

class TSerialKeyer : public IKeyer {
public:
    explicit TSerialKeyer(TBComPort& port) : FPort(port) {}
    bool Key(const TKeyRequest& request) override;
    void Release() override { FPort.Close(); }
    void CheckPresent() override { FPort.CheckPresent(); }
    bool Open() const override { return FPort.Connected(); }

private:
    TBComPort& FPort;
};

}  // namespace brelvia
