/*
 * Turns one output's text value into its settings and back again. The reader splits the value at
 * blanks, takes the first word as the target, lets that target's prefix decide which line words
 * may follow, then takes the delays. It collects everything in a local copy, so a value refused at
 * any word leaves the caller's settings untouched. The writer puts the words in the order the
 * reader accepts.
 */
#include "keyline/outputspec.h"

#include <cctype>
#include <sstream>
#include <vector>

#include "keyline/target.h"

namespace brelvia {

namespace {

std::string Upper(std::string word) {
    // toupper is undefined for a negative char, which a byte above 127 can be.
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return word;
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// One word of lines: RTS, DTR or GPIOn, each perhaps with a leading '-'. False when it is none,
// when the line is named twice, or when it is a line the target's kind has not.
bool ReadLine(std::string word, TOutputSpec& setup, bool gpio) {
    const bool low = !word.empty() && word[0] == '-';
    if (low) word.erase(0, 1);
    word = Upper(word);
    if (!gpio && (word == "RTS" || word == "DTR")) {
        bool& keyed = word == "RTS" ? setup.rts : setup.dtr;
        // Set by either polarity, so "RTS -RTS" is refused as a repeat.
        if (keyed) return false;
        keyed = true;
        (word == "RTS" ? setup.rtsLow : setup.dtrLow) = low;
        return true;
    }
    // Five characters leave room for one digit: "GPIO3" gives pin 3, "GPIO12" is refused.
    if (!gpio || word.size() != 5 || word.compare(0, 4, "GPIO") != 0) return false;
    const int pin = word[4] - '0';
    if (pin < kGpioPinMin || pin > kGpioPinMax || setup.gpioPin != 0) return false;
    setup.gpioPin = pin;
    setup.gpioLow = low;
    return true;
}

}  // namespace

bool ParseDelayMs(const std::string& text, int& ms) {
    // Four digits at most keep the sum at 9999 or less, so it cannot overflow; "0025" reads as 25,
    // "00025" is refused.
    if (text.empty() || text.size() > 4) return false;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    if (value > kStationDelayMax) return false;
    ms = value;
    return true;
}

bool ParseOutputSpec(const std::string& text, TOutputSpec& setup) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    if (words.empty()) return false;
    TOutputSpec read;
    read.target = words[0];
    const bool rigctld = StartsWith(read.target, kRigctldPrefix);
    const bool gpio = StartsWith(read.target, kGpioPrefix);
    bool lead = false, tail = false;
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string word = Upper(words[i]);
        if (word == "LEAD" || word == "TAIL") {
            bool& seen = word == "LEAD" ? lead : tail;
            if (seen || i + 1 >= words.size()) return false;
            // The increment also consumes the number, so the loop does not take it for a line
            // name.
            if (!ParseDelayMs(words[++i], word == "LEAD" ? read.leadMs : read.tailMs)) return false;
            seen = true;
            continue;
        }
        // Lines come before the delays, and a radio behind rigctld has none.
        if (lead || tail || rigctld || !ReadLine(words[i], read, gpio)) return false;
    }
    // "ttyUSB1 lead 25" therefore keys RTS, and is written back as "ttyUSB1 RTS lead 25".
    if (!gpio && !rigctld && !read.rts && !read.dtr) read.rts = true;
    setup = read;
    return true;
}

std::string OutputSpecText(const TOutputSpec& setup) {
    std::string text = setup.target;
    if (setup.rts) text += setup.rtsLow ? " -RTS" : " RTS";
    if (setup.dtr) text += setup.dtrLow ? " -DTR" : " DTR";
    if (setup.gpioPin != 0)
        text += (setup.gpioLow ? " -GPIO" : " GPIO") + std::to_string(setup.gpioPin);
    // A zero delay is left out, as the reader starts from zero.
    if (setup.leadMs != 0) text += " lead " + std::to_string(setup.leadMs);
    if (setup.tailMs != 0) text += " tail " + std::to_string(setup.tailMs);
    return text;
}

}  // namespace brelvia
