// A double of the network service with a rigctld at the other end: records "Connect
// <host>:<port> <timeout>", "Send <line>" and "Close"; answers each command from a script
// ("RPRT 0" by default); connections can be refused or dropped, and may take time.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "keyline/netapi.h"
#include "tests/support/calllog.h"

namespace brelvia::test {

class TFakeNetApi : public INetApi, public TCallLog {
public:
    int refuseConnects = 0;           // the next n connects are refused
    int acceptFirst = 0;              // ... after this many more have been accepted
    bool lost = false;                // the open connection has dropped
    std::deque<std::string> answers;  // the next answers; "" for none (a time-out)
    int openSockets = 0;
    std::function<void()> connecting;  // at each connect, before it is answered (time passing)

    TSocket Connect(const std::string& host, int port, int timeoutMs) override {
        Record("Connect", host + ":" + std::to_string(port) + " " + std::to_string(timeoutMs));
        if (connecting) connecting();
        if (acceptFirst > 0) {
            --acceptFirst;
        } else if (refuseConnects > 0) {
            --refuseConnects;
            return kNoSocket;
        }
        lost = false;
        ++openSockets;
        return 5;
    }
    bool Send(TSocket, const std::string& text) override {
        Record("Send", text.substr(0, text.size() - 1));
        return !lost;
    }
    bool ReadLine(TSocket, int, std::string& line) override {
        if (lost) return false;
        line = answers.empty() ? "RPRT 0" : answers.front();
        if (!answers.empty()) answers.pop_front();
        return !line.empty();
    }
    bool Lost(TSocket) override { return lost; }
    void Close(TSocket) override {
        Record("Close");
        --openSockets;
    }
    // The lines sent, without their line ends.
    std::vector<std::string> Sent() const {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.rfind("Send ", 0) == 0) out.push_back(c.substr(5));
        return out;
    }
};

}  // namespace brelvia::test
