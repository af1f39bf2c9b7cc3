// The GPIO and network services where a build or a caller has none: nothing is listed, and a
// target of that kind cannot be opened.
#pragma once

#include "keyline/hidapi.h"
#include "keyline/netapi.h"

namespace brelvia {

class THidApiAbsent : public IHidApi {
public:
    std::vector<THidNode> List() override { return {}; }
    THidHandle Open(const std::string&, THidError& error) override {
        error = THidError::NotFound;
        return kNoHid;
    }
    bool GetIds(THidHandle, uint16_t&, uint16_t&, THidError& error) override {
        error = THidError::Gone;
        return false;
    }
    bool Write(THidHandle, const uint8_t*, size_t, THidError& error) override {
        error = THidError::Gone;
        return false;
    }
    void Close(THidHandle) override {}
    std::string StableName(THidHandle, const std::string& node) override { return node; }
};

class TNetApiAbsent : public INetApi {
public:
    TSocket Connect(const std::string&, int, int) override { return kNoSocket; }
    bool Send(TSocket, const std::string&) override { return false; }
    bool ReadLine(TSocket, int, std::string&) override { return false; }
    bool Lost(TSocket) override { return true; }
    void Close(TSocket) override {}
};

}  // namespace brelvia
