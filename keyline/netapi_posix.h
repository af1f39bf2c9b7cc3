// TCP connections on POSIX sockets, every wait bounded by poll.
#pragma once

#include "keyline/netapi.h"

namespace brelvia {

class TNetApiPosix : public INetApi {
public:
    TSocket Connect(const std::string& host, int port, int timeoutMs) override;
    bool Send(TSocket s, const std::string& text) override;
    bool ReadLine(TSocket s, int timeoutMs, std::string& line) override;
    bool Lost(TSocket s) override;
    void Close(TSocket s) override;
};

}  // namespace brelvia
