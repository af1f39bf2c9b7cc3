// The port list's source (the registry key of serial ports), as a double: values as name/data
// pairs, refused when they do not fit the offered buffers (the name with its terminating zero)
// as the registry does; records "RegOpenKey", "RegEnumValue <index>" and "RegCloseKey". The
// lasting names of the ports listed are `stable`'s.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "keyline/portlist.h"
#include "tests/support/calllog.h"

namespace brelvia::test {

class TFakePortSource : public IPortSource, public TCallLog {
public:
    static constexpr int32_t kErrorMoreData = 234;
    struct Value {
        std::string name, data;
    };
    int32_t openResult = ERROR_SUCCESS;
    std::vector<Value> values;
    int32_t failAtIndex = -1;
    std::map<std::string, std::string> stable;           // port -> its lasting name
    std::vector<std::pair<uint32_t, uint32_t>> offered;  // name and data buffer of each read

    int32_t RegOpenKey() override {
        Record("RegOpenKey");
        return openResult;
    }
    int32_t RegEnumValue(uint32_t index, uint32_t nameSize, uint32_t dataSize, std::string& name,
                         std::string& data) override {
        Record("RegEnumValue", std::to_string(index));
        offered.emplace_back(nameSize, dataSize);
        if (static_cast<int32_t>(index) == failAtIndex) return 5;
        if (index >= values.size()) return ERROR_NO_MORE_ITEMS;
        const Value& v = values[index];
        if (v.name.size() + 1 > nameSize || v.data.size() > dataSize) return kErrorMoreData;
        name = v.name;
        data = v.data;
        return ERROR_SUCCESS;
    }
    void RegCloseKey() override { Record("RegCloseKey"); }
    std::string StableName(const std::string& port) override {
        const auto it = stable.find(port);
        return it == stable.end() ? std::string() : it->second;
    }

    // As udev's links do: a lasting name leads to the listed port that has it now; a port's
    // own name is itself while it is listed.
    std::string PortNow(const std::string& name) override {
        for (const Value& v : values) {
            const std::string port = v.data.substr(0, v.data.find('\0'));
            if (port == name || StableName(port) == name) return port;
        }
        return {};
    }

    void AddPorts(std::initializer_list<std::string> ports) {
        for (const std::string& p : ports)
            values.push_back({"\\Device\\Serial" + std::to_string(values.size()), p + '\0'});
    }
    void SetPorts(const std::vector<std::string>& ports) {
        values.clear();
        for (const std::string& p : ports) AddPorts({p});
    }
};

}  // namespace brelvia::test
