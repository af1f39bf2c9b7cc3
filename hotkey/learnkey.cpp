/*
 * Learns a hot key from one press and converts it to and from its settings text. Arm starts the
 * wait and Poll, called repeatedly with times from the same clock, ends it with a key, a cancel or
 * a timeout.
 */
#include "hotkey/learnkey.h"

#include <cstdio>
#include <sstream>

#include "hotkey/hotkeys.h"

namespace brelvia {

namespace {

constexpr int kVkMax = 0xFF;
constexpr int kEvCodeMax = 0x2FF;  // KEY_MAX

// Zero and kEvCodeBase itself stand for no key and are refused; the largest code accepted is 65536
// + 767 = 66303.
bool CodeInRange(int code) {
    return (code > 0 && code <= kVkMax) || (code > kEvCodeBase && code <= kEvCodeBase + kEvCodeMax);
}

std::string CodeName(int code) {
    char text[32];
    if (code >= kEvCodeBase)
        std::snprintf(text, sizeof text, "Key %d", code - kEvCodeBase);
    else
        std::snprintf(text, sizeof text, "Key 0x%02X", code);
    return text;
}

}  // namespace

std::string LearnedKeyText(const TLearnedKey& key) {
    const bool ev = key.code >= kEvCodeBase;
    return std::string(ev ? "ev " : "vk ") +
           std::to_string(ev ? key.code - kEvCodeBase : key.code) + " " + key.name;
}

bool ParseLearnedKey(const std::string& text, TLearnedKey& key) {
    std::istringstream in(text);
    std::string kind;
    int number = 0;
    if (!(in >> kind >> number) || (kind != "vk" && kind != "ev")) return false;
    std::string name;
    std::getline(in >> std::ws, name);
    const int code = kind == "ev" ? kEvCodeBase + number : number;
    if (name.empty() || number <= 0 || !CodeInRange(code)) return false;
    key = {code, name};
    return true;
}

int HotKeyRowOf(int code) {
    for (size_t i = 0; i < HotKeyCodes.size(); ++i)
        if (HotKeyCodes[i] == code) return static_cast<int>(i);
    return -1;
}

void TKeyLearner::Arm(int64_t nowMs) {
    // Throws away a press that was already waiting. On the portal source this call also opens the
    // input devices, so they are there before the operator presses the key.
    FKeys.TakePress();
    FArmed = true;
    FArmedAt = nowMs;
}

TKeyLearner::TOutcome TKeyLearner::Poll(int64_t nowMs) {
    if (!FArmed) return TOutcome::Idle;
    const TKeyPress press = FKeys.TakePress();
    // Tested before the range, since 0x1B lies within it and would be learned as a key.
    if (press.code == kVkEscape) {
        FArmed = false;
        return TOutcome::Cancelled;
    }
    if (CodeInRange(press.code)) {
        FArmed = false;
        FLearned = {press.code, press.name.empty() ? CodeName(press.code) : press.name};
        return TOutcome::Learned;
    }
    // Comes after the press, so a key found by a late poll still counts. Armed at 5000, a poll at
    // 14999 waits and one at 15000 gives up.
    if (nowMs - FArmedAt >= kLearnTimeoutMs) {
        FArmed = false;
        return TOutcome::TimedOut;
    }
    return TOutcome::Waiting;
}

}  // namespace brelvia
