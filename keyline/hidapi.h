// The system calls that key a USB sound interface by its GPIO pins: the list of HID devices
// with their USB ids, and open, ask for the ids, write one output report and close a node.
// The Linux backend uses hidraw; a platform without one lists nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace brelvia {

using THidHandle = intptr_t;
inline constexpr THidHandle kNoHid = -1;

// Why a call failed, as the keyer tells it to the operator.
enum class THidError { None, NotFound, Denied, Gone, Other };

struct THidNode {
    std::string node;  // "hidraw0"
    uint16_t vendor = 0;
    uint16_t product = 0;
};

class IHidApi {
public:
    virtual ~IHidApi() = default;
    // Every HID node the system lists, with its USB ids, in no particular order.
    virtual std::vector<THidNode> List() = 0;
    // Opens node `node` for writing; kNoHid on failure with the reason in `error`.
    virtual THidHandle Open(const std::string& node, THidError& error) = 0;
    // The ids the opened device itself answers; false when it cannot (unplugged: Gone).
    virtual bool GetIds(THidHandle h, uint16_t& vendor, uint16_t& product, THidError& error) = 0;
    // Writes one whole output report; false when not all of it was taken.
    virtual bool Write(THidHandle h, const uint8_t* data, size_t size, THidError& error) = 0;
    virtual void Close(THidHandle h) = 0;
    // The name that opens the interface open as `h` (opened as `node`) again, in another
    // process: the release guard's. `node` itself where it is the system's name of the device
    // (hidraw0); where it is a place in a list that shifts as devices come and go (Windows),
    // the device path the open found, which Open takes as well.
    virtual std::string StableName(THidHandle h, const std::string& node) = 0;
};

}  // namespace brelvia
