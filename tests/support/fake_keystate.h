// The key state query, as a double: answers what the test set for each key, 0 otherwise, and
// records "GetAsyncKeyState <vk>".
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "hotkey/keystate.h"
#include "tests/support/calllog.h"

namespace brelvia::test {

class TFakeKeyState : public IKeyState, public TCallLog {
public:
    std::map<int, int16_t> state;
    bool freshPressesOnly = false;  // what FreshPressesOnly answers

    int16_t GetAsyncKeyState(int vk) override {
        Record("GetAsyncKeyState", std::to_string(vk));
        return state[vk];
    }
    bool FreshPressesOnly() const override { return freshPressesOnly; }
    // What asking for `vk` records.
    static std::string Asked(int vk) { return "GetAsyncKeyState " + std::to_string(vk); }
};

}  // namespace brelvia::test
