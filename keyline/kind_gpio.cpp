/*
 * Tells GPIO targets by their name's prefix, and lists the HID nodes whose vendor and product ids
 * mark a keying interface.
 */
#include "keyline/kind_gpio.h"

#include <algorithm>

#include "keyline/target.h"

namespace brelvia {

bool TGpioKind::Names(const std::string& name) const {
    return name.rfind(kGpioPrefix, 0) == 0;
}

TTarget TGpioKind::Parse(const std::string& name) const {
    return ParseTarget(name);
}

void TGpioKind::List(const std::vector<std::string>&, std::vector<std::string>& items) {
    std::vector<std::string> nodes;
    for (const THidNode& n : FHid.List())
        if (IsKeyingInterface(n.vendor, n.product)) nodes.push_back(n.node);
    // hidraw2 before hidraw10.
    std::sort(nodes.begin(), nodes.end(), [](const std::string& a, const std::string& b) {
        // Length decides first: as plain text, hidraw10 would precede hidraw2, since '1' sorts
        // before '2'.
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    // Appended, so entries already in the list stay.
    for (const std::string& node : nodes) items.push_back(GpioTargetName(node));
}

}  // namespace brelvia
