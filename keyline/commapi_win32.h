// The Windows comm API behind ICommApi and ICommWait: every call goes straight to kernel32.
#pragma once

#include "keyline/commapi.h"
#include "keyline/commwait.h"

namespace brelvia {

// Keeps no state of its own: a TCommHandle is the system's HANDLE cast to an integer.
class TCommApiWin32 : public ICommApi, public ICommWait {
public:
    TCommHandle CreateFile(const std::string& path, bool keepLines) override;
    // The system keeps this code per thread, so read it on the thread whose call failed, before
    // another call replaces it.
    uint32_t GetLastError() override;
    bool SetupComm(TCommHandle h, int32_t inQueue, int32_t outQueue) override;
    bool SetCommState(TCommHandle h, const TDCB& dcb) override;
    bool SetCommTimeouts(TCommHandle h, const TCOMMTIMEOUTS& t) override;
    bool EscapeCommFunction(TCommHandle h, uint32_t func) override;
    bool PurgeComm(TCommHandle h, uint32_t flags) override;
    bool GetCommModemStatus(TCommHandle h, uint32_t& status) override;
    bool CloseHandle(TCommHandle h) override;
    bool SetCommMask(TCommHandle h, uint32_t mask) override;
    // Blocks the calling thread, and relies on CreateFile having opened the port overlapped.
    TCommWaitResult WaitCommEvent(TCommHandle h, intptr_t stop, uint32_t timeoutMs,
                                  uint32_t& events) override;
};

}  // namespace brelvia
