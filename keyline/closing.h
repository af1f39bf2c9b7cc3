// The program's close against its output: a close never ends the program while a target may
// be left keyed without a word, and never keeps the operator from ending it twice over.
// - A keying or release still with the target: the close waits for its answer, and happens
//   again once the target has answered (CloseWanted).
// - A release the target did not confirm abandons the first close, with its report; the next
//   close ends all the same, and the release guard goes on trying.
// - A save that failed abandons the close; the next close ends without saving, since the
//   operator has been told the settings cannot be written.
#pragma once

#include <functional>
#include <utility>

#include "keyline/station.h"

namespace brelvia {

class TClosing {
public:
    explicit TClosing(TStation& output) : FOutput(output) {}

    // A close: releases the output, then runs `save` (when `saveWanted` and no earlier close
    // was abandoned by a failed save). True when the program may end now; false while it
    // waits for the target. Raises what abandons the close: an unconfirmed release (once), a
    // failed release, a failed save.
    bool Close(bool saveWanted, const std::function<void()>& save);
    // The target's work has ended and TStation::Answered is about to run: whether a close
    // waited for it. Call it once per answer.
    bool TakeWaiting() { return std::exchange(FWaits, false); }
    // The answer a close waited for raised: whether that failure abandons the close (raise
    // it) or, following one that did already, lets the program end (CloseWanted is set).
    bool AbandonsTheClose();
    // The answer a close waited for came without a failure: the close happens again, or waits
    // for the release that follows it.
    void Answered();
    // A close waited for the target, which has answered: the front-end closes again. True once.
    bool CloseWanted() { return std::exchange(FWanted, false); }

private:
    TStation& FOutput;
    bool FWaits = false;
    bool FWanted = false;
    bool FSaveAbandoned = false;
    bool FReleaseAbandoned = false;
};

}  // namespace brelvia
