// The comm operations on POSIX termios and modem-control ioctls.
#pragma once

#include <set>
#include <string>

#include "keyline/commapi.h"

namespace brelvia {

class TCommApiPosix : public ICommApi {
public:
    // `devDir` is where the device nodes live: "\\.\ttyUSB0" opens devDir + "/ttyUSB0".
    explicit TCommApiPosix(std::string devDir = "/dev");
    TCommHandle CreateFile(const std::string& path, bool keepLines) override;
    uint32_t GetLastError() override { return FLastError; }
    bool SetupComm(TCommHandle h, int32_t inQueue, int32_t outQueue) override;
    bool SetCommState(TCommHandle h, const TDCB& dcb) override;
    bool SetCommTimeouts(TCommHandle h, const TCOMMTIMEOUTS& t) override;
    bool EscapeCommFunction(TCommHandle h, uint32_t func) override;
    bool PurgeComm(TCommHandle h, uint32_t flags) override;
    bool GetCommModemStatus(TCommHandle h, uint32_t& status) override;
    bool CloseHandle(TCommHandle h) override;

private:
    uint32_t TakeDevice(int fd);

    std::string FDevDir;
    uint32_t FLastError = 0;
    std::set<int> FKeepLines;  // the open ports whose lines stay as they are at the close
};

}  // namespace brelvia
