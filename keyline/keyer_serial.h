// The serial port as a keyer: the port component's open, line and close steps, unchanged. A
// port keyed as one of a sequence of outputs (TKeyRequest::guarded) is handed to the release
// guard, so that a death releases it in its turn rather than with every other port at once.
#pragma once

#include "keyline/comport.h"
#include "keyline/guardkind_serial.h"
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
    // Keyed: a port held open after its release (for its active-low lines) is not.
    bool Open() const override { return FPort.Connected() && !FHeld; }

private:
    // Closes the port, released or not, and tells the guard.
    void Close();
    // Tells the guard where asked, then keys the lines of the open port.
    bool KeyLines(const TKeyRequest& request);
    static TSerialGuardLines LinesOf(const TKeyRequest& request);
    // Once the port is closed, released or not, the guard lets go of it.
    void Untold();

    TBComPort& FPort;
    IReleaseGuard* FGuard;
    // What the guard was told of this keying; no kind when nothing was.
    TGuardTarget FTold;
    // The lines of the last keying; released but held open with them: a port with a line that
    // keys low.
    TSerialGuardLines FLines;
    bool FHeld = false;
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
