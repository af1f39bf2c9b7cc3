// TCP connections over Winsock, every wait bounded by select.
#pragma once

#include "keyline/netapi.h"

namespace brelvia {

class TNetApiWin32 : public INetApi {
public:
    // Starts and ends Winsock for the program's use.
    TNetApiWin32();
    ~TNetApiWin32() override;
    TNetApiWin32(const TNetApiWin32&) = delete;
    TNetApiWin32& operator=(const TNetApiWin32&) = delete;

    TSocket Connect(const std::string& host, int port, int timeoutMs) override;
    bool Send(TSocket s, const std::string& text) override;
    bool ReadLine(TSocket s, int timeoutMs, std::string& line) override;
    bool Lost(TSocket s) override;
    void Close(TSocket s) override;

private:
    bool FStarted = false;
};

}  // namespace brelvia
