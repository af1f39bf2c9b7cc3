// A profile held in memory that records every call, for the settings steps' tests.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "settings/profile.h"

namespace brelvia::test {

class TRecordingProfile : public IProfile {
public:
    // One write or flush, in the order made.
    struct Call {
        std::string op;  // "write" or "flush"
        std::string section, key, value;
        bool operator==(const Call&) const = default;
    };

    bool exists = true;
    std::map<std::string, std::string> values;  // key -> stored text, section BRELVIA_SETUP
    std::optional<std::string> failOnKey;       // WriteString of this key returns false
    bool failFlush = false;                     // Flush returns false
    std::vector<std::string> reads;             // keys read, in order
    std::vector<size_t> bufferSizes;            // buffer size of each read
    std::vector<Call> calls;

    std::string Path() const override { return "/cfg/brelvia/ptt.ini"; }
    bool Exists() const override { return exists; }

    std::string GetString(const std::string& section, const std::string& key,
                          const std::string& def, size_t bufferSize) override {
        reads.push_back(key);
        bufferSizes.push_back(bufferSize);
        const auto it = values.find(key);
        if (section != "BRELVIA_SETUP" || it == values.end()) return def;
        return it->second;
    }

    bool WriteString(const std::string& section, const std::string& key,
                     const std::string& value) override {
        if (failOnKey == key) return false;
        calls.push_back({"write", section, key, value});
        values[key] = value;
        return true;
    }

    bool Flush() override {
        calls.push_back({"flush", "", "", ""});
        return !failFlush;
    }
};

}  // namespace brelvia::test
