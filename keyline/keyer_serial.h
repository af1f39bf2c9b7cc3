// The serial port as a keyer: the port component's open, line and close steps, unchanged. A
// port keyed as one of a sequence of outputs (TKeyRequest::guarded) is handed to the release
// guard, so that a death releases it in its turn rather than with every other port at once.
#pragma once

#include "keyline/comport.h"
#include "keyline/keyer.h"
#include "keyline/releaseguard.h"

namespace brelvia {

class TSerialKeyer : public IKeyer {
public:
    explicit TSerialKeyer(TBComPort& port, IReleaseGuard* guard = nullptr)
        : FPort(port), FGuard(guard) {}
    bool Key(const TKeyRequest& request) override;
    void Release() override;
    void CheckPresent() override { FPort.CheckPresent(); }
    bool Open() const override { return FPort.Connected(); }

private:
    // Once the port is closed, released or not, the guard lets go of it.
    void Untold();

    TBComPort& FPort;
    IReleaseGuard* FGuard;
    // What the guard was told of this keying; no kind when nothing was.
    TGuardTarget FTold;
};

// A serial keyer with a port of its own, for one more output keyed with the window's.
struct TPortOfItsOwn {
    explicit TPortOfItsOwn(ICommApi& api) : port(api) {}
    TBComPort port;
};
class TOwnSerialKeyer : private TPortOfItsOwn, public TSerialKeyer {
public:
    TOwnSerialKeyer(ICommApi& api, IReleaseGuard* guard)
        : TPortOfItsOwn(api), TSerialKeyer(port, guard) {}
};

}  // namespace brelvia
