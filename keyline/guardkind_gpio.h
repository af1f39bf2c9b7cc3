// The release guard's side of a USB sound interface's GPIO pin: "gpio /dev/hidrawN <pin>" in
// its lines ("gpio /dev/hidrawN <pin> low" for a pin that keys by going low), or on Windows
// "gpio \\?\hid#...#{...} <pin>", the interface's device path (hidpath.h), since a place in
// the system's list of interfaces names another one once a device comes or goes. Released by
// the report that sets the pin to its released level, written only to a keying interface the
// guard opens again by that name.
#pragma once

#include <string>

#include "keyline/guardkind.h"

namespace brelvia {

class TGpioGuardKind final : public IGuardKind {
public:
    std::string_view Word() const override { return "gpio"; }
    bool Parse(const std::vector<std::string_view>& words, TGuardTarget& target) const override;
    bool Valid(const TGuardTarget& target) const override;
    std::string Write(const TGuardTarget& target) const override;
    std::string Label(const TGuardTarget& target) const override;
    TGuardOutcome Release(const TGuardTarget& target, const TGuardServices& services,
                          std::string& why) const override;
};

// The one the keyers name their targets by, and guards list.
extern const TGpioGuardKind kGpioGuardKind;

// `node`: the node's name in /dev ("hidraw0"), or a Windows interface's device path.
TGuardTarget GpioGuardTarget(const std::string& node, int pin, bool low = false);

}  // namespace brelvia
