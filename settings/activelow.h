// ActiveLow in ptt.ini: the lines of the chosen target that key by going low ("RTS,DTR",
// "gpio"). Such a line sits high, released, while the program holds the target, and goes low
// only while keyed.
#pragma once

#include <string>

namespace brelvia {

inline constexpr const char* kActiveLowKey = "ActiveLow";

struct TActiveLow {
    bool rts = false, dtr = false;  // serial ports
    bool gpio = false;              // a USB sound interface's GPIO pin
    bool operator==(const TActiveLow&) const = default;
};

// Reads "RTS", "DTR" and "GPIO", separated by commas, in any case and order, blanks around each
// allowed; "" is none. False, with `out` left as none, for anything else ("RTS;DTR", "CTS",
// "RTS,"): a value that cannot be read keys no line low.
bool ParseActiveLow(const std::string& text, TActiveLow& out);

// The text ParseActiveLow reads back as `lines`: "RTS,DTR,GPIO" in that order, "" for none.
std::string ActiveLowText(const TActiveLow& lines);

// What the tray message says at start when the file at `path` holds an ActiveLow `text` that
// cannot be read: no line keys low, and why.
std::string ActiveLowUnreadMessage(const std::string& text, const std::string& path);

}  // namespace brelvia
