/*
 * Tells kind targets from serial ports by their names, and gathers both into one list with a
 * parallel list of lasting names.
 */
#include "keyline/targetlist.h"

#include <cctype>

namespace brelvia {

bool NamesAKind(const std::string& name) {
    const size_t colon = name.find(':');
    if (colon == 0 || colon == std::string::npos) return false;
    for (size_t i = 0; i < colon; ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

ITargetKind* KindOf(const TTargetKinds& kinds, const std::string& name) {
    // The first kind that claims the name wins, so the order of `kinds` matters.
    for (ITargetKind* kind : kinds)
        if (kind->Names(name)) return kind;
    return nullptr;
}

void EnumTargets(IPortSource& ports, const TTargetKinds& kinds,
                 const std::vector<std::string>& named, std::vector<std::string>& items,
                 std::vector<std::string>& ids) {
    std::vector<std::string> names;
    EnumComPorts(ports, names);
    std::vector<std::string> lasting = StableNames(ports, names);
    for (ITargetKind* kind : kinds) kind->List(named, names);
    // Pads with empty strings, since the kinds' targets, appended after the ports, have no lasting
    // names.
    lasting.resize(names.size());
    items = std::move(names);
    ids = std::move(lasting);
}

}  // namespace brelvia
