// The Windows comm API behind ICommApi: every call goes straight to kernel32.
#pragma once

#include "keyline/commapi.h"

namespace brelvia {

class TCommApiWin32 : public ICommApi {
public:
    TCommHandle CreateFile(const std::string& path, bool keepLines) override;
    uint32_t GetLastError() override;
    bool SetupComm(TCommHandle h, int32_t inQueue, int32_t outQueue) override;
    bool SetCommState(TCommHandle h, const TDCB& dcb) override;
    bool SetCommTimeouts(TCommHandle h, const TCOMMTIMEOUTS& t) override;
    bool EscapeCommFunction(TCommHandle h, uint32_t func) override;
    bool PurgeComm(TCommHandle h, uint32_t flags) override;
    bool GetCommModemStatus(TCommHandle h, uint32_t& status) override;
    bool CloseHandle(TCommHandle h) override;
};

}  // namespace brelvia
