// A host name looked up with a bound on the wait: a silent name server can hold getaddrinfo for
// many seconds, longer than any rigctld answer may take.
#pragma once

#include <memory>
#include <string>

#ifdef _WIN32
#include <ws2tcpip.h>
#else
#include <netdb.h>
#endif

namespace brelvia {

struct TAddrInfoFree {
    void operator()(addrinfo* a) const { freeaddrinfo(a); }
};
using TAddresses = std::unique_ptr<addrinfo, TAddrInfoFree>;

// The stream addresses of host:port, or none when the name is unknown or the look-up has not
// ended within `timeoutMs`. The look-up runs on a thread of its own; one given up on ends by
// itself later and frees what it found.
TAddresses LookUpHost(const std::string& host, int port, int timeoutMs);

}  // namespace brelvia
