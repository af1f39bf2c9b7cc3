// The key state query, as a double, in one of two modes per key, and records
// "GetAsyncKeyState <vk>":
//  - set: answers what the test put into `state` (0 for a key it never set);
//  - timed: once the test gave a key its moments of going down and up (Change) and a clock
//    (`clock`), answers as GetAsyncKeyState does at the clock's time: bit 15 when the key is
//    down, bit 0 when it went down since the previous question of that key.
// TakePress hands out `presses` from the front, one a call (none once they are out).
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "hotkey/keystate.h"
#include "tests/support/calllog.h"
#include "tests/support/fake_clock.h"

namespace brelvia::test {

class TFakeKeyState : public IKeyState, public TCallLog {
public:
    std::map<int, int16_t> state;
    // What FreshPressesOnly answers: whether the "went down" bit comes only from presses (as
    // the Linux sources say). The timed mode sets it for nothing else either way.
    bool freshPressesOnly = false;
    // What TellsHeld answers (false: a desktop that reports each release at its press).
    bool tellsHeld = true;
    const TFakeClock* clock = nullptr;  // the timed mode's time
    std::deque<TKeyPress> presses;      // what TakePress answers, in order

    // Timed mode: `vk` goes down (or up) at `at` ms; changes come in the order of their times.
    void Change(int vk, int64_t at, bool down) { FChanges[vk].emplace_back(at, down); }

    int16_t GetAsyncKeyState(int vk) override {
        Record("GetAsyncKeyState", std::to_string(vk));
        const auto timeline = FChanges.find(vk);
        if (timeline == FChanges.end() || clock == nullptr) return state[vk];
        const int64_t now = clock->now;
        bool down = false, went = false;
        const auto asked = FLastAsked.find(vk);
        for (const auto& [t, d] : timeline->second) {
            if (t > now) break;
            down = d;
            if (d && (asked == FLastAsked.end() || t > asked->second)) went = true;
        }
        FLastAsked[vk] = now;
        return static_cast<int16_t>((down ? 0x8000 : 0) | (went ? 1 : 0));
    }
    bool FreshPressesOnly() const override { return freshPressesOnly; }
    bool TellsHeld() const override { return tellsHeld; }
    TKeyPress TakePress() override {
        if (presses.empty()) return {};
        TKeyPress press = presses.front();
        presses.pop_front();
        return press;
    }
    // What asking for `vk` records.
    static std::string Asked(int vk) { return "GetAsyncKeyState " + std::to_string(vk); }

private:
    std::map<int, std::vector<std::pair<int64_t, bool>>> FChanges;  // vk -> (time, down)
    std::map<int, int64_t> FLastAsked;
};

}  // namespace brelvia::test
