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

// A serial keyer with a port of its own, for one more output keyed with the window's.
struct TPortOfItsOwn {
    explicit TPortOfItsOwn(ICommApi& api) : port(api) {}
    TBComPort port;
};
class TOwnSerialKeyer : private TPortOfItsOwn, public TSerialKeyer {
public:
    explicit TOwnSerialKeyer(ICommApi& api) : TPortOfItsOwn(api), TSerialKeyer(port) {}
};

}  // namespace brelvia
