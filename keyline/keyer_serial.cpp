#include "keyline/keyer_serial.h"

#include <exception>

#include "keyline/guardkind_serial.h"

namespace brelvia {

bool TSerialKeyer::Key(const TKeyRequest& request) {
    FPort.SetPort(request.target.device);
    // Only a chosen line keys, by going low or high; one not chosen stays low as ever.
    FPort.SetActiveLow(request.rts && request.rtsLow, request.dtr && request.dtrLow);
    // The line settings applied at the open already follow the ticks: an unticked line is
    // never raised, not even until SetRTS or SetDTR drops it. An active-low line is raised
    // (released) there, and brought low by SetRTS or SetDTR.
    FPort.SetLineControl(request.rts, request.dtr);
    if (!FPort.Open()) return false;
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
            Release();
        } catch (const std::exception&) {
        }
        throw;
    }
    return true;
}

void TSerialKeyer::Release() {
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
