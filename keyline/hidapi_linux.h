// USB sound interfaces' GPIO through Linux hidraw: the nodes listed under /sys/class/hidraw with
// the USB ids of their device, and the /dev/hidrawN nodes themselves.
#pragma once

#include <string>

#include "keyline/hidapi.h"

namespace brelvia {

class THidApiLinux : public IHidApi {
public:
    // `sysRoot` and `devDir` stand in for /sys/class/hidraw and /dev in tests.
    explicit THidApiLinux(std::string sysRoot = "/sys/class/hidraw", std::string devDir = "/dev");
    std::vector<THidNode> List() override;
    THidHandle Open(const std::string& node, THidError& error) override;
    bool GetIds(THidHandle h, uint16_t& vendor, uint16_t& product, THidError& error) override;
    bool Write(THidHandle h, const uint8_t* data, size_t size, THidError& error) override;
    void Close(THidHandle h) override;
    // A hidraw node keeps its name while its device is there.
    std::string StableName(THidHandle, const std::string& node) override { return node; }

private:
    std::string FSysRoot;
    std::string FDevDir;
};

// The USB ids of a HID device's uevent text ("HID_ID=0003:00000D8C:0000013C"); false when it
// names none.
bool ParseHidUevent(const std::string& text, uint16_t& vendor, uint16_t& product);

}  // namespace brelvia
