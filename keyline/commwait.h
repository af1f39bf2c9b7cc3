// Waiting for a serial port's status lines to change, as Windows tells of it: the events a port
// is to report (SetCommMask) and one wait for them (an overlapped WaitCommEvent) that a stop
// event ends at once. The foot switch's watch on Windows waits on its own thread through this.
#pragma once

#include <cstdint>

#include "keyline/commapi.h"

namespace brelvia {

// SetCommMask's events of the status lines.
inline constexpr uint32_t EV_CTS = 0x0008, EV_DSR = 0x0010, EV_RLSD = 0x0020, EV_RING = 0x0100;
// How long a wait that is stopped or timed out may take to be cancelled.
inline constexpr uint32_t kCommCancelMs = 500;

enum class TCommWaitResult { Changed, Stopped, TimedOut, Failed };

class ICommWait {
public:
    virtual ~ICommWait() = default;
    virtual bool SetCommMask(TCommHandle h, uint32_t mask) = 0;
    // Waits for an event of the mask on `h`, at most `timeoutMs`, until then or until `stop`
    // (a manual-reset event's handle) is set: Changed with the events that came (none when
    // the driver ended the wait without one), Failed when the port did not take the wait or
    // ended it with an error (unplugged). A wait that is stopped or timed out is cancelled
    // and returns within kCommCancelMs.
    virtual TCommWaitResult WaitCommEvent(TCommHandle h, intptr_t stop, uint32_t timeoutMs,
                                          uint32_t& events) = 0;
};

}  // namespace brelvia
