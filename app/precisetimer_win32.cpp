#include "app/precisetimer_win32.h"

#include <windows.h>  // after the project's headers
#include <mmsystem.h>

namespace brelvia {

namespace {

VOID CALLBACK Fire(PVOID timer, BOOLEAN) {
    static_cast<TPreciseTimerWin32*>(timer)->Post();
}

}  // namespace

void TPreciseTimerWin32::Start(unsigned ms) {
    Stop();
    ++FGeneration;
    ::timeBeginPeriod(1);
    HANDLE timer = nullptr;
    // A ms or two early rather than late: the station waits out the rest in ticks of 0 ms.
    const DWORD due = ms > 2 ? ms - 2 : 0;
    if (::CreateTimerQueueTimer(&timer, nullptr, Fire, this, due, 0,
                                WT_EXECUTEONLYONCE | WT_EXECUTEINTIMERTHREAD)) {
        FTimer = timer;
    } else {
        // No timer: the wait ends at once rather than never.
        ::timeEndPeriod(1);
        Post();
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

bool TPreciseTimerWin32::Ticked(uintptr_t generation) {
    if (!FRunning || generation != FGeneration) return false;
    Stop();
    return true;
}

void TPreciseTimerWin32::Post() {
    ::PostMessageW(static_cast<HWND>(FWindow), FMessage, FGeneration, 0);
}

}  // namespace brelvia
