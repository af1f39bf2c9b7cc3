#include "keyline/keyer_serial.h"

#include <exception>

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
    try {
        FPort.SetRTS(request.rts);
        FPort.SetDTR(request.dtr);
    } catch (const std::exception&) {
        // Never leave a line raised behind a window that shows Released: close the port again
        // (it ends closed). A failure of that close must not hide the error that brought us here.
        try {
            FPort.Close();
        } catch (const std::exception&) {
        }
        throw;
    }
    return true;
}

}  // namespace brelvia
