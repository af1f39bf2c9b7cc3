// A double of the hidraw service: records "Open <node>", "GetIds", "Write <bytes in hex>" and
// "Close"; lists the nodes a test gives it, and any call can fail with the error a test sets.
#pragma once

#include <string>
#include <vector>

#include "keyline/hidapi.h"
#include "tests/support/calllog.h"

namespace brelvia::test {

class TFakeHidApi : public IHidApi, public TCallLog {
public:
    std::vector<THidNode> nodes;                 // what List answers
    uint16_t vendor = 0x0d8c, product = 0x013c;  // what the opened device answers
    THidError openError = THidError::None;
    THidError idsError = THidError::None;  // GetIds fails with this unless None
    THidError writeError = THidError::None;
    int openHandles = 0;
    std::string stableName;  // what StableName answers; the node opened when empty

    std::vector<THidNode> List() override { return nodes; }
    THidHandle Open(const std::string& node, THidError& error) override {
        Record("Open", node);
        error = openError;
        if (openError != THidError::None) return kNoHid;
        ++openHandles;
        return 7;
    }
    bool GetIds(THidHandle, uint16_t& v, uint16_t& p, THidError& error) override {
        Record("GetIds");
        error = idsError;
        v = vendor;
        p = product;
        return idsError == THidError::None;
    }
    bool Write(THidHandle, const uint8_t* data, size_t size, THidError& error) override {
        static const char* kHex = "0123456789abcdef";
        std::string bytes;
        for (size_t i = 0; i < size; ++i) {
            if (i > 0) bytes += ' ';
            bytes += {kHex[data[i] >> 4], kHex[data[i] & 15]};
        }
        Record("Write", bytes);
        error = writeError;
        return writeError == THidError::None;
    }
    void Close(THidHandle) override {
        Record("Close");
        --openHandles;
    }
    std::string StableName(THidHandle, const std::string& node) override {
        return stableName.empty() ? node : stableName;
    }
    // The reports written, as "00 00 04 04 00".
    std::vector<std::string> Writes() const {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c.rfind("Write ", 0) == 0) out.push_back(c.substr(6));
        return out;
    }
};

}  // namespace brelvia::test
