// A further output of the station, as ptt.ini names it ("Output1=ttyUSB1 RTS lead 25 tail 40"):
// a target named as the port list names it, the lines it keys (a leading '-' where a line keys
// by going low), how long after it is keyed the next output keys (lead), and how long after the
// next one is released it is released itself (tail).
#pragma once

#include <string>

namespace brelvia {

// Output1= .. Output8=: keyed in number order before the window's own target.
inline constexpr int kStationOutputs = 8;
// Lead, tail and the push-to-talk tail, in ms.
inline constexpr int kStationDelayMax = 5000;

struct TOutputSpec {
    std::string target;  // "ttyUSB1", "/dev/serial/by-id/...", "gpio:hidraw0", "rigctld:host:port"
    bool rts = false, dtr = false;  // serial: the lines keyed (neither named: RTS)
    bool rtsLow = false, dtrLow = false;
    int gpioPin = 0;  // GPIO: the pin keyed, 0 for the stored GpioPin
    bool gpioLow = false;
    int leadMs = 0;
    int tailMs = 0;

    bool operator==(const TOutputSpec&) const = default;
};

// Reads a value; false when it is none: no target, a word it does not know, a line the target's
// kind has not (RTS on a rigctld radio), a line or a word twice, more than one GPIO pin, a
// delay that is no whole number of ms within 0..kStationDelayMax. Words are separated by
// blanks; line names and the words "lead" and "tail" in any case.
bool ParseOutputSpec(const std::string& text, TOutputSpec& setup);
// The value as ParseOutputSpec reads it back: "ttyUSB1 RTS -DTR lead 25 tail 40".
std::string OutputSpecText(const TOutputSpec& setup);

// A delay in ms as ptt.ini holds it; false for anything but a whole number 0..kStationDelayMax.
bool ParseDelayMs(const std::string& text, int& ms);

}  // namespace brelvia
