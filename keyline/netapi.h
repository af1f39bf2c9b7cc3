// A TCP connection that sends lines and reads the answers, for talking to rigctld. Every call is
// bounded in time, and an answer in size: a peer that talks for ever holds nobody.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace brelvia {

using TSocket = intptr_t;
inline constexpr TSocket kNoSocket = -1;
// The longest answer line taken; rigctld's answers to the commands sent are a few bytes.
inline constexpr size_t kMaxLineBytes = 4096;

class INetApi {
public:
    virtual ~INetApi() = default;
    // Connects to host:port, giving up after `timeoutMs`, the name's look-up included;
    // kNoSocket when refused, unreachable, timed out or the name is unknown.
    virtual TSocket Connect(const std::string& host, int port, int timeoutMs) = 0;
    // Sends all of `text`; false when the connection has failed.
    virtual bool Send(TSocket s, const std::string& text) = 0;
    // Reads one line, without its line end, within `timeoutMs` however the bytes come; false
    // on time-out, a line longer than kMaxLineBytes, a closed connection or an error.
    virtual bool ReadLine(TSocket s, int timeoutMs, std::string& line) = 0;
    // Without waiting: true when the other end has closed the connection or it has failed.
    virtual bool Lost(TSocket s) = 0;
    virtual void Close(TSocket s) = 0;
};

}  // namespace brelvia
