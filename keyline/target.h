// What the port drop-down may name besides a serial port: a USB sound interface whose GPIO pin
// keys the transmitter ("gpio:hidraw0"), or a rigctld server that keys it by a CAT command
// ("rigctld:localhost:4532"). No serial port's name has these prefixes, so a name stored by an
// older version ("ttyUSB0", "COM3", a /dev/serial/by-id path) still means that serial port.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace brelvia {

inline constexpr const char* kGpioPrefix = "gpio:";
inline constexpr const char* kRigctldPrefix = "rigctld:";
inline constexpr const char* kRigctldDefaultHost = "localhost";
inline constexpr int kRigctldDefaultPort = 4532;
// The GPIO pin that keys (GPIO n is bit n-1 of the report); GPIO 3 is the usual PTT pin.
inline constexpr int kGpioPinDefault = 3, kGpioPinMin = 1, kGpioPinMax = 8;

// Other: a kind whose unit parses its own names (ITargetKind::Parse) and needs nothing here.
enum class TTargetKind { Serial, Gpio, Rigctld, Other };

struct TTarget {
    TTargetKind kind = TTargetKind::Serial;
    std::string device;  // serial: the port name; GPIO: the hidraw node ("hidraw0")
    std::string host;    // rigctld
    int port = 0;        // rigctld
    // How the target is named in reports: "hidraw0", "localhost:4532", the port name.
    std::string Label() const;
};

// The target a drop-down name stands for. A name with neither prefix is a serial port; a
// rigctld name whose address cannot be read keeps its text as the host and port 0.
TTarget ParseTarget(const std::string& name);

// "host:port", "host", ":port" or "" with the default host and port filled in; "[::1]:4532" for
// an IPv6 address. False when the port is not a number 1..65535 or the host has blanks.
bool ParseHostPort(const std::string& text, std::string& host, int& port);

// "host:port"; an IPv6 address goes in brackets so that the port after it can be told apart.
std::string HostPortText(const std::string& host, int port);
std::string GpioTargetName(const std::string& node);
std::string RigctldTargetName(const std::string& host, int port);

// The rigctld targets of a ptt.ini value: addresses separated by commas or blanks, each read
// by ParseHostPort; unreadable ones and repeats are left out. Names as the drop-down shows them.
std::vector<std::string> ParseRigctldList(const std::string& text);
// The ptt.ini value of a list of rigctld target names: "host:port" joined by commas.
std::string RigctldListText(const std::vector<std::string>& names);

// Whether a USB device with these ids is a sound interface whose GPIO pins can key.
bool IsKeyingInterface(uint16_t vendor, uint16_t product);

// The 5-byte output report that sets GPIO `pin` as an output, high when keyed and low when not
// (the other way round for an `activeLow` pin): bytes 0 and 1 zero, byte 2 the levels, byte 3
// the direction mask, byte 4 zero.
using TGpioReport = std::array<uint8_t, 5>;
TGpioReport GpioReport(int pin, bool keyed, bool activeLow = false);

// A stored pin, or the default when it is out of range.
int GpioPinOrDefault(int pin);

}  // namespace brelvia
