// Every keying target the port drop-down offers, named as it shows them: the serial ports,
// then the USB sound interfaces with keying GPIO, then the rigctld targets the operator named.
#pragma once

#include <string>
#include <vector>

#include "keyline/hidapi.h"
#include "keyline/portlist.h"

namespace brelvia {

// The GPIO interfaces the system lists now ("gpio:hidraw0"), in the order of their numbers.
std::vector<std::string> GpioTargets(IHidApi& hid);

// Replaces `items` with every target and `ids` with the lasting name of each (empty where there
// is none). The serial ports come first, listed by EnumComPorts: its failure raises as it
// does, and leaves both lists as they were.
void EnumTargets(IPortSource& ports, IHidApi& hid, const std::vector<std::string>& rigctld,
                 std::vector<std::string>& items, std::vector<std::string>& ids);

}  // namespace brelvia
