// Serial ports as Linux lists them under /sys/class/tty, with the names udev gives them under
// /dev/serial/by-id (maker, model and serial number), which stay when the kernel numbers the
// adapters anew.
#pragma once

#include <string>
#include <vector>

#include "keyline/portlist.h"

namespace brelvia {

inline constexpr const char* kSerialByIdFolder = "/dev/serial/by-id";

class TPortSourceSysfs : public IPortSource {
public:
    // `root` and `byIdRoot` stand in for /sys/class/tty and /dev/serial/by-id in tests.
    explicit TPortSourceSysfs(std::string root = "/sys/class/tty",
                              std::string byIdRoot = kSerialByIdFolder);
    int32_t RegOpenKey() override;
    int32_t RegEnumValue(uint32_t index, uint32_t nameSize, uint32_t dataSize, std::string& name,
                         std::string& data) override;
    void RegCloseKey() override;
    // "/dev/serial/by-id/<name>" of the link there that leads to /dev/<port>; the first by name
    // when several do, empty when none does.
    std::string StableName(const std::string& port) override;
    // The serial port listed now that the by-id link `name` leads to, or `name` itself when it
    // is a port listed now; empty otherwise.
    std::string PortNow(const std::string& name) override;

private:
    std::string FRoot;
    std::string FByIdRoot;
    std::vector<std::string> FNames;
    bool FOpen = false;
};

}  // namespace brelvia
