#include "keyline/keyer_serial.h"

#include <exception>

#include "keyline/guardkind_serial.h"

namespace brelvia {

bool TSerialKeyer::Key(const TKeyRequest& request) {
    if (FHeld) {
        // Held open since its release, its active-low lines high: the same port with the same
        // lines keys as it is, without an open (whose kernel rules would move its lines).
        FHeld = false;
        if (FPort.Port() == request.target.device && FLines == LinesOf(request))
            return KeyLines(request);
        FPort.Close();
    }
    FPort.SetPort(request.target.device);
    // Only a chosen line keys, by going low or high; one not chosen stays low as ever.
    FPort.SetActiveLow(request.rts && request.rtsLow, request.dtr && request.dtrLow);
    // The line settings applied at the open already follow the ticks: an unticked line is
    // never raised, not even until SetRTS or SetDTR drops it. An active-low line is raised
    // (released) there, and brought low by SetRTS or SetDTR.
    FPort.SetLineControl(request.rts, request.dtr);
    if (!FPort.Open()) return false;
    return KeyLines(request);
}

bool TSerialKeyer::KeyLines(const TKeyRequest& request) {
    FLines = LinesOf(request);
    if (request.guarded && FGuard != nullptr && (request.rts || request.dtr)) {
        const TSerialGuardLines lines{request.rts, request.rtsLow, request.dtr, request.dtrLow};
        FTold = WithTail(SerialGuardTarget(request.target.device, lines, FPort.PortHandle()),
                         request.tailMs);
        FGuard->Keying(FTold);
    }
    try {
        FPort.SetRTS(request.rts);
        FPort.SetDTR(request.dtr);
    } catch (const std::exception&) {
        // Never leave a line raised behind a window that shows Released: close the port again
        // (it ends closed). A failure of that close must not hide the error that brought us here.
        try {
            Close();
        } catch (const std::exception&) {
        }
        throw;
    }
    return true;
}

TSerialGuardLines TSerialKeyer::LinesOf(const TKeyRequest& request) {
    return {request.rts, request.rts && request.rtsLow, request.dtr, request.dtr && request.dtrLow};
}

void TSerialKeyer::Release() {
    if (FHeld) return;
    if (FPort.Connected() && (FPort.RtsLow() || FPort.DtrLow())) {
        // A line that keys low is released high and the port held open: a close lets the
        // system's drivers drop it (Windows' always do), and that keys it.
        try {
            FPort.SetDTR(false);
            FPort.SetRTS(false);
            FHeld = true;
            Untold();
            return;
        } catch (const std::exception&) {
            // The port has gone or refused: it ends closed, as any release does, and the
            // failure is raised, not that of the close.
            try {
                Close();
            } catch (const std::exception&) {
            }
            throw;
        }
    }
    Close();
}

void TSerialKeyer::Close() {
    FHeld = false;
    try {
        FPort.Close();
    } catch (...) {
        // Closed all the same: the guard's duplicate is now the last, and its close drops
        // whatever is left of the lines.
        Untold();
        throw;
    }
    Untold();
}

void TSerialKeyer::Untold() {
    if (FTold.kind == nullptr) return;
    FGuard->Released(FTold);
    FTold = {};
}

}  // namespace brelvia
