// Serial ports as Linux lists them under /sys/class/tty.
#pragma once

#include <string>
#include <vector>

#include "keyline/portlist.h"

namespace brelvia {

class TPortSourceSysfs : public IPortSource {
public:
    explicit TPortSourceSysfs(std::string root = "/sys/class/tty");
    int32_t RegOpenKey() override;
    int32_t RegEnumValue(uint32_t index, uint32_t nameSize, uint32_t dataSize, std::string& name,
                         std::string& data) override;
    void RegCloseKey() override;

private:
    std::string FRoot;
    std::vector<std::string> FNames;
    bool FOpen = false;
};

}  // namespace brelvia
