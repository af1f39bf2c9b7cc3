// A thing that keys a transmitter: a serial port's RTS/DTR lines, a USB sound interface's GPIO
// pin, or a radio through rigctld. Every kind follows the same rules: a failure raises the
// kind's own ETargetError with a clear text and leaves nothing keyed; every release ends
// closed, even when a step fails; a target that vanishes while keyed is noticed by
// CheckPresent.
#pragma once

#include "keyline/target.h"

namespace brelvia {

struct TKeyRequest {
    TTarget target;
    bool rts = false;  // serial ports only
    bool dtr = false;
    int gpioPin = kGpioPinDefault;  // GPIO interfaces only
    // Lines that key by going low: they sit high from the open until the close, and go low only
    // while keyed.
    bool rtsLow = false, dtrLow = false;  // serial ports only
    bool gpioLow = false;                 // GPIO interfaces only
    // Serial ports: tell the release guard (a port keyed as one of a sequence of outputs, to be
    // released in its turn after a death rather than with all the others at once). The other
    // kinds always tell it.
    bool guarded = false;
    // How long, after the output keyed after this one is released, this one waits before its
    // own release (the release guard's order after a death).
    int tailMs = 0;
};

class IKeyer {
public:
    virtual ~IKeyer() = default;
    // Opens the target and keys it. True when keyed; raises ETargetError, closed, on failure.
    virtual bool Key(const TKeyRequest& request) = 0;
    // Unkeys and closes. Every step is tried and the target always ends closed; then the first
    // failure raises. Does nothing when not open.
    virtual void Release() = 0;
    // While open: raises ETargetError when the target has gone (unplugged, connection lost).
    virtual void CheckPresent() = 0;
    virtual bool Open() const = 0;
    // After a Release that raised: true while the target is still there and may still
    // transmit (it refused the release or did not answer it). The next Release tries again.
    virtual bool Unconfirmed() const { return false; }
    // A keyer that waits on the network runs Key and Release on a worker: Key then returns
    // false, Release returns at once, and this is true until both have ended there. Open and
    // Unconfirmed tell the state the last finished operation left.
    virtual bool Pending() const { return false; }
    // Once nothing is pending: raises the first failure of the operations finished since the
    // last call (then forgets them), as Key or Release would have raised it.
    virtual void Settle() {}
};

}  // namespace brelvia
