/*
 * Turns a foot switch setting into a spec and back, and decides from a modem status word whether
 * the switch is down. SwitchPressed applies the line's bit and polarity, TSwitchDebounce filters
 * readings over time, and TFootSwitchRule turns a press or release into toggles of push-to-talk.
 * Since a toggle only flips, the rule checks the wanted state before each one.
 */
#include "keyline/footswitch.h"

#include <cctype>
#include <sstream>
#include <utility>
#include <vector>

#include "keyline/commapi.h"

namespace brelvia {

namespace {

struct TLineName {
    const char* name;
    TStatusLine line;
};
constexpr TLineName kLines[] = {{"CTS", TStatusLine::Cts},
                                {"DSR", TStatusLine::Dsr},
                                {"DCD", TStatusLine::Dcd},
                                {"RI", TStatusLine::Ri}};

std::string Upper(std::string word) {
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return word;
}

bool ParseLine(std::string word, TFootSwitchSpec& setup) {
    setup.activeLow = !word.empty() && word[0] == '-';
    if (setup.activeLow) word.erase(0, 1);
    for (const TLineName& l : kLines)
        if (Upper(word) == l.name) {
            setup.line = l.line;
            return true;
        }
    return false;
}

}  // namespace

bool ParseFootSwitch(const std::string& text, TFootSwitchSpec& setup) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words.size() < 2 || words.size() > 3) return false;
    // Parsed into a local, so that a refused text leaves the caller's setup as it was.
    TFootSwitchSpec read;
    read.target = words[0];
    if (!ParseLine(words[1], read)) return false;
    if (words.size() == 3) {
        if (Upper(words[2]) != "POWER") return false;
        read.power = true;
    }
    setup = read;
    return true;
}

std::string FootSwitchText(const TFootSwitchSpec& setup) {
    std::string text = setup.target + " " + (setup.activeLow ? "-" : "");
    for (const TLineName& l : kLines)
        if (l.line == setup.line) text += l.name;
    return setup.power ? text + " power" : text;
}

uint32_t StatusBit(TStatusLine line) {
    switch (line) {
        case TStatusLine::Cts:
            return MS_CTS_ON;
        case TStatusLine::Dsr:
            return MS_DSR_ON;
        case TStatusLine::Dcd:
            return MS_RLSD_ON;
        case TStatusLine::Ri:
            return MS_RING_ON;
    }
    return 0;
}

bool SwitchPressed(uint32_t modemStatus, const TFootSwitchSpec& setup) {
    // The comparison flips the reading for an active-low line: with "-CTS" a clear CTS bit gives
    // false != true, so pressed.
    return ((modemStatus & StatusBit(setup.line)) != 0) != setup.activeLow;
}

std::optional<bool> TSwitchDebounce::Seen(bool pressed, int64_t nowUs) {
    // After a change passed on at 10000 µs, readings before 14000 are dropped; the one at 14000 is
    // compared with the last state passed on, so a release during the bounce is still seen.
    if (FKnown && nowUs < FQuietUntil) return std::nullopt;
    FQuietUntil = 0;
    if (FKnown && pressed == FPassed) return std::nullopt;
    FKnown = true;
    FPassed = pressed;
    FQuietUntil = nowUs + kFootSwitchDebounceUs;
    return pressed;
}

void TFootSwitchRule::Pressed(bool down, bool voxOn) {
    FAway = false;
    if (!down) {
        // Toggles only while the line is still wanted; if something else has released it, a toggle
        // here would key it again.
        if (std::exchange(FHolds, false) && FPtt.wanted()) FPtt.toggle();
        return;
    }
    if (voxOn) return;
    // Keyed already (by the button, say): the switch holds it from now on, and its coming up
    // releases it, as a held switch means.
    FHolds = true;
    if (!FPtt.wanted()) FPtt.toggle();
}

void TFootSwitchRule::Gone() {
    FAway = true;
    const bool holds = std::exchange(FHolds, false);
    if (holds && FPtt.wanted()) FPtt.toggle();
}

}  // namespace brelvia
