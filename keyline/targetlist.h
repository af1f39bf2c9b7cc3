// Every keying target the port drop-down offers, named as it shows them: the serial ports, then
// the targets of each other kind, in the order of the kinds.
#pragma once

#include <string>
#include <vector>

#include "keyline/portlist.h"
#include "keyline/targetkind.h"

namespace brelvia {

// Replaces `items` with every target and `ids` with the lasting name of each (empty where there
// is none). `named` are the targets the operator named (rigctld's). The serial ports come first,
// listed by EnumComPorts: its failure raises as it does, and leaves both lists as they were.
void EnumTargets(IPortSource& ports, const TTargetKinds& kinds,
                 const std::vector<std::string>& named, std::vector<std::string>& items,
                 std::vector<std::string>& ids);

}  // namespace brelvia
