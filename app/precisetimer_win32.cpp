#include "app/precisetimer_win32.h"

#include <mmsystem.h>

namespace brelvia {

void TPreciseTimerWin32::Start(unsigned ms) {
    Stop();
    ++FGeneration;
    ::timeBeginPeriod(1);
    if (!::CreateTimerQueueTimer(&FTimer, nullptr, Fire, this, ms, 0,
                                 WT_EXECUTEONLYONCE | WT_EXECUTEINTIMERTHREAD)) {
        // Without a timer-queue timer the wait is still over in time, only coarser.
        FTimer = nullptr;
        ::timeEndPeriod(1);
        ::PostMessageW(FWindow, FMessage, FGeneration, 0);
    }
    FRunning = true;
}

void TPreciseTimerWin32::Stop() {
    if (FTimer) {
        // Waits for a callback under way: after this, none of this wait posts.
        ::DeleteTimerQueueTimer(nullptr, FTimer, INVALID_HANDLE_VALUE);
        FTimer = nullptr;
        ::timeEndPeriod(1);
    }
    ++FGeneration;
    FRunning = false;
}

bool TPreciseTimerWin32::Ticked(WPARAM generation) {
    if (!FRunning || generation != FGeneration) return false;
    Stop();
    return true;
}

VOID CALLBACK TPreciseTimerWin32::Fire(PVOID self, BOOLEAN) {
    auto* timer = static_cast<TPreciseTimerWin32*>(self);
    ::PostMessageW(timer->FWindow, timer->FMessage, timer->FGeneration, 0);
}

}  // namespace brelvia
