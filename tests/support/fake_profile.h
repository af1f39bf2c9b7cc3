// A settings file held in memory: records "GetString <section> <key> <buffer size>",
// "WriteString <section> <key>=<value>" and "Flush"; a write of `failKey` fails, and so does a
// Flush listed in `fail`.
#pragma once

#include <map>
#include <string>

#include "settings/profile.h"
#include "tests/support/calllog.h"

namespace brelvia::test {

class TFakeProfile : public IProfile, public TCallLog {
public:
    bool exists = true;
    bool readable = true;                       // false: a file that is there but cannot be read
    std::map<std::string, std::string> values;  // key -> stored text, section BRELVIA_SETUP
    std::string failKey;                        // WriteString of this key returns false

    std::string Path() const override { return "/cfg/brelvia/ptt.ini"; }
    bool Exists() const override { return exists; }
    bool Readable() override { return readable; }

    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& def, size_t bufferSize) override {
        Record("GetString", section + " " + key + " " + std::to_string(bufferSize));
        const auto it = values.find(key);
        if (section != "BRELVIA_SETUP" || it == values.end()) return def;
        return it->second;
    }
    bool WriteString(const std::string& section, const std::string& key,
                     const std::string& value) override {
        if (key == failKey) return false;
        if (!Record("WriteString", section + " " + key + "=" + value)) return false;
        values[key] = value;
        return true;
    }
    bool Flush() override { return Record("Flush"); }

    // The writes and flushes, in order.
    Trace Writes() const {
        Trace out;
        for (const std::string& c : calls)
            if (c.rfind("GetString ", 0) != 0) out.push_back(c);
        return out;
    }
};

}  // namespace brelvia::test
