// A single-shot timer to about a millisecond, for the station's leads and tails: the window's own
// timers step by 10 to 16 ms. A timer-queue timer posts a message to the window a little before
// the wait is over (the station waits out the rest); while one runs, the system's timer
// resolution is 1 ms.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/timer.h"

namespace brelvia {

class TPreciseTimerWin32 : public ITimer {
public:
    // Kept free of <windows.h>: a window handle, a message number, its wParam.
    using THwnd = void*;
    explicit TPreciseTimerWin32(unsigned message) : FMessage(message) {}
    ~TPreciseTimerWin32() override { Stop(); }
    TPreciseTimerWin32(const TPreciseTimerWin32&) = delete;
    TPreciseTimerWin32& operator=(const TPreciseTimerWin32&) = delete;

    void SetWindow(THwnd window) { FWindow = window; }
    // Ticks once, `ms` from now.
    void Start(unsigned ms) override;
    void Stop() override;
    bool Running() const override { return FRunning; }
    // The window took the message with this wParam: true when it is the tick of the wait that
    // runs now, not a late one of a wait stopped since. The timer has then stopped.
    bool Ticked(uintptr_t generation);
    // From the timer-queue timer, on the system's timer thread: posts the tick.
    void Post();

private:
    const unsigned FMessage;
    THwnd FWindow = nullptr;
    void* FTimer = nullptr;
    std::atomic<uintptr_t> FGeneration{0};
    bool FRunning = false;
};

}  // namespace brelvia
