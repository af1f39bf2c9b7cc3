// Our header comes first: the interface's constants share their names with windows.h macros.
#include "keyline/commapi_win32.h"

#include <windows.h>

#include <cstring>

// windows.h maps these names to their ANSI/wide variants; here they are our method names.
#undef CreateFile

namespace brelvia {

static_assert(sizeof(DCB) == sizeof(TDCB));
static_assert(sizeof(COMMTIMEOUTS) == sizeof(TCOMMTIMEOUTS));

namespace {

HANDLE Native(TCommHandle h) {
    return reinterpret_cast<HANDLE>(h);
}

// An overlapped wait's state, which the driver writes until the wait has ended: freed only then.
struct TPendingWait {
    OVERLAPPED ov{};
    DWORD mask = 0;
    TPendingWait() { ov.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr); }
    ~TPendingWait() {
        if (ov.hEvent) ::CloseHandle(ov.hEvent);
    }
    TPendingWait(const TPendingWait&) = delete;
    TPendingWait& operator=(const TPendingWait&) = delete;
};

// Cancels a pending wait and waits, boundedly, for the driver to end it. A driver that never
// does keeps the state (one small leak) rather than write into freed memory.
void Cancel(HANDLE port, TPendingWait* wait) {
    ::CancelIoEx(port, &wait->ov);
    if (::WaitForSingleObject(wait->ov.hEvent, kCommCancelMs) == WAIT_OBJECT_0) delete wait;
}

}  // namespace

TCommHandle TCommApiWin32::CreateFile(const std::string& path, bool) {
    // The serial drivers drop DTR and RTS when the last handle closes, whatever is asked: there
    // is no setting that keeps them (see the README).
    // Exclusive, overlapped: the device is ours alone and may be waited on while lines change.
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             FILE_FLAG_OVERLAPPED, nullptr);
    return reinterpret_cast<TCommHandle>(h);
}

uint32_t TCommApiWin32::GetLastError() {
    return ::GetLastError();
}

bool TCommApiWin32::SetupComm(TCommHandle h, int32_t inQueue, int32_t outQueue) {
    return ::SetupComm(Native(h), static_cast<DWORD>(inQueue), static_cast<DWORD>(outQueue));
}

bool TCommApiWin32::SetCommState(TCommHandle h, const TDCB& dcb) {
    // TDCB is laid out field for field (flag bits included) as the system's DCB.
    DCB native;
    std::memcpy(&native, &dcb, sizeof native);
    return ::SetCommState(Native(h), &native);
}

bool TCommApiWin32::SetCommTimeouts(TCommHandle h, const TCOMMTIMEOUTS& t) {
    COMMTIMEOUTS native;
    std::memcpy(&native, &t, sizeof native);
    return ::SetCommTimeouts(Native(h), &native);
}

bool TCommApiWin32::EscapeCommFunction(TCommHandle h, uint32_t func) {
    return ::EscapeCommFunction(Native(h), func);
}

bool TCommApiWin32::PurgeComm(TCommHandle h, uint32_t flags) {
    return ::PurgeComm(Native(h), flags);
}

bool TCommApiWin32::GetCommModemStatus(TCommHandle h, uint32_t& status) {
    DWORD native = 0;
    const bool ok = ::GetCommModemStatus(Native(h), &native);
    status = native;
    return ok;
}

bool TCommApiWin32::CloseHandle(TCommHandle h) {
    return ::CloseHandle(Native(h));
}

bool TCommApiWin32::SetCommMask(TCommHandle h, uint32_t mask) {
    return ::SetCommMask(Native(h), mask);
}

TCommWaitResult TCommApiWin32::WaitCommEvent(TCommHandle h, intptr_t stop, uint32_t timeoutMs,
                                             uint32_t& events) {
    events = 0;
    auto* wait = new TPendingWait;
    if (!wait->ov.hEvent) {
        delete wait;
        return TCommWaitResult::Failed;
    }
    HANDLE port = Native(h);
    if (!::WaitCommEvent(port, &wait->mask, &wait->ov) && ::GetLastError() != ERROR_IO_PENDING) {
        delete wait;
        return TCommWaitResult::Failed;
    }
    const HANDLE both[2] = {wait->ov.hEvent, reinterpret_cast<HANDLE>(stop)};
    const DWORD woke = ::WaitForMultipleObjects(2, both, FALSE, timeoutMs);
    if (woke != WAIT_OBJECT_0) {
        Cancel(port, wait);
        return woke == WAIT_OBJECT_0 + 1 ? TCommWaitResult::Stopped : TCommWaitResult::TimedOut;
    }
    DWORD unused = 0;
    const bool ok = ::GetOverlappedResult(port, &wait->ov, &unused, FALSE);
    events = wait->mask;
    delete wait;
    return ok ? TCommWaitResult::Changed : TCommWaitResult::Failed;
}

}  // namespace brelvia
