/*
 * Lets the program end only once the output is released and any wanted save has run or been given
 * up. A busy output makes the close return false and wait; the flags carry that wait, and failures
 * already reported, into the next close.
 */
#include "keyline/closing.h"

#include <exception>

namespace brelvia {

bool TClosing::Close(bool saveWanted, const std::function<void()>& save) {
    FOutput.WantReleased();
    if (FOutput.Busy()) {
        FWaits = true;
        return false;
    }
    const bool saving = saveWanted && !FSaveAbandoned;
    FSaveAbandoned = false;
    const bool endUnconfirmed = std::exchange(FReleaseAbandoned, false);
    try {
        FOutput.Release();
        // Released on the worker: the close goes on once the target has confirmed it.
        if (FOutput.Busy() && !endUnconfirmed) {
            // The flag was cleared above, so an earlier failed save is noted again here; otherwise
            // the repeated close would retry it.
            FSaveAbandoned = saveWanted && !saving;
            FWaits = true;
            return false;
        }
    } catch (const std::exception&) {
        if (FOutput.State() != TOutputState::Unconfirmed) throw;
        if (!endUnconfirmed) {
            FReleaseAbandoned = true;
            throw;
        }
    }
    if (saving) {
        try {
            save();
        } catch (const std::exception&) {
            FSaveAbandoned = true;
            throw;
        }
    }
    return true;
}

bool TClosing::AbandonsTheClose() {
    if (FOutput.State() != TOutputState::Unconfirmed) return true;
    if (FReleaseAbandoned) {
        FWanted = true;
        return false;
    }
    // The next Close takes this flag and no longer stops at an unconfirmed release.
    FReleaseAbandoned = true;
    return true;
}

void TClosing::Answered() {
    if (FOutput.Busy())
        FWaits = true;
    else
        FWanted = true;
}

}  // namespace brelvia
