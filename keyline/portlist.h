// The list of serial ports the user picks from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brelvia {

inline constexpr int32_t ERROR_SUCCESS = 0;
inline constexpr int32_t ERROR_NO_MORE_ITEMS = 259;

// Where the port names come from, shaped like the registry key the Windows build reads: open it,
// read its values one index at a time, close it. Each value's data is one port name.
class IPortSource {
public:
    virtual ~IPortSource() = default;
    virtual int32_t RegOpenKey() = 0;
    // Reads the value at `index`: on ERROR_SUCCESS fills `name` and `data` (the data exactly as
    // long as the source reports it, so a text value ends with its terminating zero).
    // ERROR_NO_MORE_ITEMS past the last value; any other code on failure. `nameSize` and
    // `dataSize` are the buffer sizes offered, in characters and bytes.
    virtual int32_t RegEnumValue(uint32_t index, uint32_t nameSize, uint32_t dataSize,
                                 std::string& name, std::string& data) = 0;
    virtual void RegCloseKey() = 0;
    // The order of the list: negative, zero or positive like strcmp, ignoring case, over the
    // full length of both entries. The default folds ASCII letters; a platform with a
    // locale-aware comparison of its own overrides it.
    virtual int CompareText(const std::string& a, const std::string& b);
    // The name that stays with the device behind `port` when the system numbers its ports
    // anew, or empty when the system knows none. The default knows none.
    virtual std::string StableName(const std::string& port);
    // The port the system lists now under the name `name` stands for (a lasting name, or a
    // port's own name), or empty when none is there. Asked at each keying, so that a port
    // renumbered since the list was read is never taken for another. The default knows no
    // lasting names: each port's name is its own identity, and comes back as it is.
    virtual std::string PortNow(const std::string& name);
};

// Replaces `strings` with the sorted port names (each cut at its first zero character).
// Raises EComPort with the registry message on failure and leaves `strings` as it was.
void EnumComPorts(IPortSource& source, std::vector<std::string>& strings);

// The stable name of each of `ports`, in the same order.
std::vector<std::string> StableNames(IPortSource& source, const std::vector<std::string>& ports);

}  // namespace brelvia
