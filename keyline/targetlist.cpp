/*
 * Gathers serial ports, GPIO interfaces and rigctld names into local lists, one of names and a
 * matching one of lasting ids, and hands both to the caller once everything is collected.
 */
#include "keyline/targetlist.h"

#include <algorithm>

#include "keyline/target.h"

namespace brelvia {

std::vector<std::string> GpioTargets(IHidApi& hid) {
    std::vector<std::string> nodes;
    for (const THidNode& n : hid.List())
        if (IsKeyingInterface(n.vendor, n.product)) nodes.push_back(n.node);
    // hidraw2 before hidraw10.
    std::sort(nodes.begin(), nodes.end(), [](const std::string& a, const std::string& b) {
        // Length decides first, since plain text order would put the 1 of 10 before 2; names of
        // equal length compare as text.
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    std::vector<std::string> names;
    names.reserve(nodes.size());
    for (const std::string& node : nodes) names.push_back(GpioTargetName(node));
    return names;
}

void EnumTargets(IPortSource& ports, IHidApi& hid, const std::vector<std::string>& rigctld,
                 std::vector<std::string>& items, std::vector<std::string>& ids) {
    std::vector<std::string> names;
    EnumComPorts(ports, names);
    std::vector<std::string> lasting = StableNames(ports, names);
    for (const std::vector<std::string>& more : {GpioTargets(hid), rigctld})
        for (const std::string& name : more) {
            names.push_back(name);
            // An empty id keeps this list in step with names, entry for entry.
            lasting.emplace_back();
        }
    items = std::move(names);
    ids = std::move(lasting);
}

}  // namespace brelvia
